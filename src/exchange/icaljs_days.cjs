// The days each event of a calendar falls on, by ical.js (the npm
// registry's ical.js, as calendar web clients read iCalendar): one JSON
// line an event, its summary, its start days from FROM to TO, its span in
// days, its alarms (seconds from its start) and its start and end times
// (minutes after midnight, null for a whole day).
//
// usage: node icaljs_days.cjs ICAL_JS CALENDAR FROM TO
"use strict";
const ICAL = require(process.argv[2]);
const fs = require("fs");
const [from, to] = [process.argv[4], process.argv[5]];
const calendar = new ICAL.Component(ICAL.parse(fs.readFileSync(process.argv[3], "utf8")));
for (const component of calendar.getAllSubcomponents("vevent")) {
  const event = new ICAL.Event(component);
  const start = event.startDate;
  const timed = !start.isDate;
  const days = [];
  const iterator = event.iterator();
  for (let next = iterator.next(); next; next = iterator.next()) {
    const day = next.toString().slice(0, 10);
    if (day > to) break;
    if (day >= from) days.push(day);
  }
  const hasEnd = component.hasProperty("dtend");
  const span = !timed && hasEnd ? event.endDate.subtractDate(start).toSeconds() / 86400 : 1;
  // Each alarm's trigger, in seconds from the start (negative before it).
  const alarms = component.getAllSubcomponents("valarm").map(
      (alarm) => alarm.getFirstPropertyValue("trigger").toSeconds());
  console.log(JSON.stringify({
    summary: event.summary,
    days,
    span,
    alarms,
    time: timed ? start.hour * 60 + start.minute : null,
    end: timed && hasEnd ? event.endDate.hour * 60 + event.endDate.minute : null,
  }));
}
