"""Tarnweld's events as Windows exports them in XML, to the documented event schema, with the
ids and insertion strings that tarnweld.exe writes (src/events/EventModel.h): starts and stops
with their five strings for people and eight for machines, and the monitor's own events."""

import calendar
import hashlib
import time
from xml.sax.saxutils import escape

SCHEMA = "http://schemas.microsoft.com/win/2004/08/events/event"


def monitor_of(computer):
    """The run id of a computer's monitor, and its boot: each computer has its own."""
    return hashlib.md5(("monitor " + computer).encode()).hexdigest()


def boot_of(computer):
    return hashlib.md5(("boot " + computer).encode()).hexdigest()

START, STOP, WATCH, CHECKPOINT, UNWATCHED, END = 1, 2, 3, 4, 5, 6

_records = {}


def seconds(when):
    """'2026-03-01 10:00:00' (UTC) in seconds since 1970."""
    return calendar.timegm(time.strptime(when, "%Y-%m-%d %H:%M:%S"))


def system_time(at):
    return time.strftime("%Y-%m-%dT%H:%M:%S", time.gmtime(at)) + ".1234567Z"


def event(event_id, when, strings, host="WS1", record=None, provider="Tarnweld",
          rendered=None):
    """One <Event>: the System part as the event log fills it for ReportEventW (classic events:
    Qualifiers, Keywords 0x80000000000000), the insertion strings as EventData/Data, and with
    rendered a forwarded event's RenderingInfo with that message."""
    at = seconds(when) if isinstance(when, str) else when
    if record is None:
        _records[host] = _records.get(host, 0) + 1
        record = _records[host]
    data = "".join("<Data>%s</Data>" % escape(str(s)) for s in strings)
    rendering = ""
    if rendered is not None:
        rendering = ('<RenderingInfo Culture="en-US"><Message>%s</Message><Level>Information'
                     '</Level><Task></Task><Opcode></Opcode><Channel>Application</Channel>'
                     '<Provider></Provider><Keywords><Keyword>Classic</Keyword></Keywords>'
                     '</RenderingInfo>' % escape(rendered))
    return ('<Event xmlns="%s"><System><Provider Name="%s"/><EventID Qualifiers="0">%d</EventID>'
            '<Version>0</Version><Level>4</Level><Task>0</Task><Opcode>0</Opcode>'
            '<Keywords>0x80000000000000</Keywords><TimeCreated SystemTime="%s"/>'
            '<EventRecordID>%d</EventRecordID><Correlation/><Execution ProcessID="4242" '
            'ThreadID="4243"/><Channel>Application</Channel><Computer>%s</Computer><Security/>'
            '</System><EventData>%s</EventData>%s</Event>'
            % (SCHEMA, escape(provider), event_id, system_time(at), record, escape(host), data,
               rendering))


def instance(event_id, when, computer, program, pid, count, monitor=None, boot=None,
             process_start=None, user="CORP\\ann", session=1, old=False, **options):
    """A start (count: idle seconds), a stop or an unwatched instance (count: run seconds), as
    the monitor writes them; old: the five strings of monitors before the strings for
    machines."""
    at = seconds(when)
    monitor, boot = monitor or monitor_of(computer), boot or boot_of(computer)
    clock = time.strftime("%H:%M:%S", time.gmtime(at))
    line = "%s\t%s\t%s (%s)\t00:00:00\t00:00:00" % (clock, computer, program, pid)
    strings = [program, pid, computer, count, "" if event_id == UNWATCHED else line]
    if not old:
        strings += [program, computer, monitor, at, boot,
                    "-" if process_start is None else process_start,
                    user if event_id == START else "-", session if event_id == START else "-"]
    return event(event_id, at, strings, host=options.pop("host", computer), **options)


def start(when, computer, program, pid, idle=0, **options):
    return instance(START, when, computer, program, pid, idle, **options)


def stop(when, computer, program, pid, run, **options):
    return instance(STOP, when, computer, program, pid, run, **options)


def monitor_event(event_id, when, computer, watched=(), interval=2000, **options):
    at = seconds(when)
    monitor, boot = monitor_of(computer), boot_of(computer)
    strings = [computer, computer, monitor, at, boot]
    if event_id == WATCH:
        strings += [interval, "1.0.0", "\n".join(watched), "\n".join(watched)]
    return event(event_id, at, strings, host=options.pop("host", computer), **options)


# The forms of an export.
def wevtutil(events):
    """wevtutil qe ... /f:xml: the events one after another, no root element, no line ends."""
    return "".join(events).encode("utf-8")


def wevtutil_root(events):
    """wevtutil qe ... /f:xml /e:Events: the same under one root."""
    return ("<Events>" + "\r\n".join(events) + "</Events>").encode("utf-8")


def powershell(events):
    """Get-WinEvent ... | ForEach-Object { $_.ToXml() } > file in Windows PowerShell: one event
    a line, in UTF-16 with its byte-order mark."""
    return ("\r\n".join(events) + "\r\n").encode("utf-16")
