// The vCard reader.
#include "exchange/vcard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/utf8.h"
#include "testing/imports.h"

using namespace std::string_literals;

namespace zorv {
namespace {

// A reader that keeps some properties passes the others over, however
// long, folded or quoted-printable; a kept one longer than value_max keeps
// its start, marked cut.
TEST(VcardReader, KeepsOnlyWhatItIsAskedFor) {
  std::string photo = "PHOTO;ENCODING=b:";
  // Each piece ends in a line break and a space, so the next text carries on the same PHOTO; the
  // last fold is closed by the AA below.
  for (int i = 0; i < 20000; ++i) photo += std::string(74, 'A') + "\r\n ";
  // The loop's extra eighth makes up for the folds. Each 73 bytes added give only 70 of value, so
  // 1,179,648 raw bytes unfold to about 1,131,000, still above the 1,048,576 of value_max.
  std::string long_name = "FN:";
  while (long_name.size() <= value_max + value_max / 8) long_name += std::string(70, 'n') + "\r\n ";
  const std::string bytes = "BEGIN:VCARD\r\n" + photo +
                            "AA\r\nNOTE;ENCODING=QUOTED-PRINTABLE:a=\r\nb\r\n" +
                            "BDAY:19800118\r\n" + long_name + "x\r\nEND:VCARD\r\n";
  std::vector<Vcard> cards;
  // The second lambda must capture nothing, since KeepProperty is a plain function pointer.
  for_each_vcard(
      bytes, [&cards](const Vcard& card) { cards.push_back(card); },
      [](const std::string& name) { return name == "FN" || name == "BDAY"; });
  ASSERT_EQ(cards.size(), 1u);
  ASSERT_EQ(cards[0].properties.size(), 2u);
  EXPECT_EQ(cards[0].properties[0].name, "BDAY");
  EXPECT_EQ(cards[0].properties[0].value, "19800118");
  EXPECT_EQ(cards[0].properties[0].line, 20005u);
  EXPECT_FALSE(cards[0].properties[0].cut);
  EXPECT_EQ(cards[0].properties[1].name, "FN");
  EXPECT_TRUE(cards[0].properties[1].cut);
  // The limit is on the whole logical line, so the three bytes of "FN:" come off the value.
  EXPECT_EQ(cards[0].properties[1].value.size(), value_max - 3);
  // Read whole, the same card has all four.
  EXPECT_EQ(read_vcards(bytes)[0].properties.size(), 4u);
}

TEST(VcardReader, LinesFoldsParametersAndEscapes) {
  // The fold before Doe has two spaces: the first marks the fold and is dropped, the second stays
  // as the space in the name. The second card ends its lines in a bare LF.
  const std::vector<Vcard> cards = read_vcards(
      "\r\nBEGIN:VCARD\r\nVERSION:3.0\r\nfn:Jane\r\n  Doe\r\n"
      "item1.X-ABLabel;TYPE=\"a,b\";x-Other=1,2:_$!<Anniversary>!$_\r\n"
      "NOTE:one\\, two\\; three\\nfour\\\\\r\n\r\n"  // a blank line inside the card
      "TEL;HOME;VOICE:123\r\n\tfolded with a tab\r\nEND:VCARD\r\n\r\n"
      "BEGIN:VCARD\nN:Doe;John;;;\nEND:VCARD\n");
  ASSERT_EQ(cards.size(), 2u);
  const Vcard& card = cards[0];
  EXPECT_EQ(card.line, 2u);
  ASSERT_NE(card.find("FN"), nullptr);
  EXPECT_EQ(card.find("FN")->value, "Jane Doe");
  EXPECT_EQ(card.find("FN")->line, 4u);
  const VcardProperty* label = card.find("X-ABLABEL");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->group, "item1");
  // Quotes keep the comma inside one value, while the unquoted 1,2 is a list whose first value is
  // 1.
  EXPECT_EQ(label->parameter("TYPE"), "a,b");
  EXPECT_EQ(label->parameter("X-OTHER"), "1");
  EXPECT_EQ(text_value(card.find("NOTE")->value), "one, two; three\nfour\\");
  EXPECT_EQ(card.find("TEL")->parameter("TYPE"), "HOME");
  EXPECT_EQ(card.find("TEL")->value, "123folded with a tab");
  // Four semicolons make five components, the empty ones at the end included.
  EXPECT_EQ(text_components(cards[1].find("N")->value), (Lines{"Doe", "John", "", "", ""}));
}

TEST(VcardReader, QuotedPrintableAndCharsets) {
  const std::vector<Vcard> cards = read_vcards(
      "BEGIN:VCARD\r\nVERSION:2.1\r\n"
      "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:J=C3=BCrgen =\r\nM=C3=BCller\r\n"
      "NOTE;QUOTED-PRINTABLE;CHARSET=ISO-8859-1:Caf=E9=\r\n"
      "=20au lait\r\n"
      "ORG;CHARSET=SHIFT_JIS:\x88\xc0\x93\xa1\r\n"
      "TITLE:Krak\xf3w\r\n"  // 8-bit without a charset
      "END:VCARD\r\n");
  ASSERT_EQ(cards.size(), 1u);
  EXPECT_EQ(cards[0].find("FN")->value, "J\xC3\xBCrgen M\xC3\xBCller");
  EXPECT_EQ(cards[0].find("NOTE")->value, "Caf\xC3\xA9 au lait");
  EXPECT_EQ(cards[0].find("ORG")->value, "\xE5\xAE\x89\xE8\x97\xA4");
  // The byte F3 followed by w is not UTF-8, so the value is read as Windows-1252.
  EXPECT_EQ(cards[0].find("TITLE")->value, "Krak\xC3\xB3w");
  for (const std::string& value : {"ok"s, "\xC3\xA9"s, "\xF0\x9F\x8E\x82"s})
    EXPECT_TRUE(is_utf8(value.data(), value.size()));
  // In turn: a sequence cut short, a lead byte without its continuation, an overlong form, a
  // surrogate and a code point above U+10FFFF.
  for (const std::string& value :
       {"\xC3"s, "\xE9t\xE9"s, "\xC0\xAF"s, "\xED\xA0\x80"s, "\xF5\x80\x80\x80"s}) {
    EXPECT_FALSE(is_utf8(value.data(), value.size()));
  }
}

TEST(VcardReader, RealFilesKeepTheirNames) {
  struct Case {
    const char* file;
    size_t cards;
    const char* first_name;
  };
  const Case cases[] = {
      {"android-vcard-v21_japanese_2.vcf", 1,
       "\xE5\xAE\x89\xE8\x97\xA4 \xE3\x83\xAD\xE3\x82\xA4\xE3\x83\x89 1"},
      {"android-vcard-v30_ios_613_multiline.vcf", 1, "Bob Smith"},
      {"kcontacts-vcard10.vcf", 5, ""},
      {"ical-rs-vcard_input.vcf", 1, "J. Doe"},
      {"libical-leaktest.vcf", 3, "Derik Stenerson"},
  };
  for (const Case& c : cases) {
    const std::vector<Vcard> cards =
        read_vcards(file_bytes(ZORV_TESTDATA "/import/" + std::string(c.file)));
    ASSERT_EQ(cards.size(), c.cards) << c.file;
    const VcardProperty* fn = cards[0].find("FN");
    // An empty expected name stands for a first card with no FN as well as for one whose FN is
    // empty.
    EXPECT_EQ(fn != nullptr ? text_value(fn->value) : "", c.first_name) << c.file;
  }
  // The quoted-printable address split by a soft line break, in UTF-8.
  const std::vector<Vcard> broken =
      read_vcards(file_bytes(ZORV_TESTDATA "/import/kcontacts-vcard10.vcf"));
  // The expected text is split because a hex escape takes in every hex digit after it, and A is
  // one. Component 2 of ADR is the street.
  EXPECT_EQ(text_components(broken[1].find("ADR")->value)[2],
            "AAAAAAA-A\xC3\xA4"
            "AAAAA 11");
}

}  // namespace
}  // namespace zorv
