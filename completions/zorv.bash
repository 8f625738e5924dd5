# bash completion for ZORV (and its lower-case link zorv) and zorvbook.

_zorv_calendar_letters="D F G I J L M T"

_zorv() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  local prev=${COMP_WORDS[COMP_CWORD-1]:-}
  COMPREPLY=()
  # bash splits "-libdir=/tmp" at the '=' (COMP_WORDBREAKS): the directory
  # is then a word of its own after "-libdir" and "=".
  if [[ $cur == "=" && ${prev,,} == [-+/]libdir ]]; then
    cur=""
  elif [[ $prev == "=" && $COMP_CWORD -ge 2 && ${COMP_WORDS[COMP_CWORD-2],,} == [-+/]libdir ]]; then
    :
  elif [[ ${cur,,} == [-+/]libdir=* ]]; then
    local dir=${cur#*=}
    local IFS=$'\n'
    COMPREPLY=($(compgen -d -S / -P "${cur%%=*}=" -- "$dir"))
    compopt -o nospace 2>/dev/null
    return 0
  else
    case $cur in
      [-+/]c*)
        local sign=${cur:0:1} letter
        for letter in $_zorv_calendar_letters; do
          [[ ${sign}c$letter == "$cur"* || ${sign}c${letter,,} == "$cur"* ]] && COMPREPLY+=("${sign}c$letter")
        done
        return 0 ;;
      [-+/]l?*)
        if [[ ${cur,,} == [-+/]li* ]]; then
          COMPREPLY=("${cur:0:1}libdir=")
          compopt -o nospace 2>/dev/null
        else
          local sign=${cur:0:1} letter
          for letter in b e r; do
            [[ ${sign}l$letter == "$cur"* ]] && COMPREPLY+=("${sign}l$letter")
          done
        fi
        return 0 ;;
      *)
        COMPREPLY=($(compgen -W "-c +c -F -i -l +l -lb +lb -le +le -lr +lr -libdir=" -- "$cur"))
        [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == *= ]] && compopt -o nospace 2>/dev/null
        return 0 ;;
    esac
  fi
  # A directory after -libdir=.
  local IFS=$'\n'
  COMPREPLY=($(compgen -d -S / -- "$cur"))
  compopt -o nospace 2>/dev/null
  return 0
}
complete -F _zorv ZORV zorv

_zorvbook() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  local prev=${COMP_WORDS[COMP_CWORD-1]:-}
  local command=${COMP_WORDS[1]:-}
  COMPREPLY=()
  if [[ $COMP_CWORD -eq 1 ]]; then
    COMPREPLY=($(compgen -W "check upcoming import export --help --version" -- "$cur"))
    return 0
  fi
  case $prev in
    --format) COMPREPLY=($(compgen -W "text tsv" -- "$cur")); return 0 ;;
    --leap-day) COMPREPLY=($(compgen -W "skip feb28 mar1" -- "$cur")); return 0 ;;
    --days|--from) return 0 ;;
    --into) local IFS=$'\n'; COMPREPLY=($(compgen -f -- "$cur")); return 0 ;;
  esac
  if [[ $cur == -* ]]; then
    local options="--help"
    case $command in
      upcoming) options+=" --days --from --format" ;;
      import) options+=" --into --one-off" ;;
      export) options+=" --leap-day" ;;
    esac
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
    return 0
  fi
  local IFS=$'\n'
  case $command in
    upcoming) COMPREPLY=($(compgen -d -- "$cur")) ;;
    import) COMPREPLY=($(compgen -f -- "$cur")) ;;
    *) COMPREPLY=($(compgen -f -- "$cur")) ;;
  esac
  return 0
}
complete -F _zorvbook zorvbook
