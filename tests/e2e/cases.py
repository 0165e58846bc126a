#!/usr/bin/python3
"""The end-to-end cases: each is one run of the built program under a name of
its own, against the reference service or a server that misbehaves on purpose
(rig.hostile in tests/support), with what the user must see and how soon.

    cases.py --list         prints the case names (CTest reads them)
    cases.py --list-pinned  prints the names of the cases of the program built
                            with a download prefix
    cases.py --pinned-prefix  prints that prefix
"""
import sys

from rig.shared import TEXTS, UNRESOLVABLE_HOST, UPDATE_ADDRESS, UPDATE_HOST

BRAND_NOT_FOUND = TEXTS["brand_not_found"]
CONNECTION = TEXTS["connection_problem"]
NOT_FOUND = TEXTS["info_not_found"]
UPGRADE_OS = TEXTS["upgrade_os"]
LATEST = TEXTS["already_latest"]
FINAL = TEXTS["setup_download"]

SETUP_URL = "http://%s/dl/VLQSetup.msi" % UPDATE_HOST
# A file name with a space and quotes, as the browser must receive it.
QUOTED_SETUP_URL = "http://%s/dl/VLQ%%20%%22Setup%%22%%205.2.msi" % UPDATE_HOST
# A value naming environment variables: never expanded; the browser gets it as
# written, the "%" that starts no escape written "%25".
EXPANDABLE_SETUP_URL = "http://%s/dl/$HOME/%%25USERNAME%%25/VLQSetup.msi" % UPDATE_HOST

# The web service's body budget and the update server's time-out: a reply that
# stops part way ends in its message once this many seconds have passed (the
# one-second clock may show one second more before the client gives up).
BODY_BUDGET = 10
UPDATE_TIMEOUT = 10

# When the last box may show, measured from an event a server saw, never from
# the program's start, which a busy machine delays: (event, not before, within)
# in seconds. The events:
#   "service answered"  the web service's reply began to go out
#   "service done"      the web service had sent its last byte (or closed, or began to hold)
#   "update answered"   the update server's reply began to go out
#   "update done"       the update server had sent its last byte (or closed, or began to hold)
# None: no server is reached (the service refused or unknown) and nothing in
# between is seen from outside; the run's own limit is the only bound.
# A box that follows its event at once shows within QUICK, even on a machine
# at load 15, where the program takes seconds to put a box up; one later than
# that has waited out a budget, the smallest of which is 10 s.
QUICK = 9.5


def after(event, not_before=0.0, within=QUICK):
    return (event, not_before, within)


# A stalled reply ends in its message once its budget has run out, measured
# from the stall.
def stalled(event, budget):
    return after(event, budget - 0.5, budget + QUICK)


def ok(info, host=UPDATE_HOST):
    """A good reply of the web service naming an update-info file."""
    return "OK|0|http://%s/dl/%s" % (host, info)


# Defaults of every case; each case names what differs.
DEFAULTS = dict(
    program="ACMEVLQDownloader",
    installed="5.1",          # release of the installed product, or None
    service="reply",          # reply | noresult | down | refused | unresolvable | hostile
    reply=ok("update.ini"),
    update_server="nginx",    # nginx | refused | hostile
    behaviour=None,           # what the hostile server does (rig.hostile)
    handler="record",         # record | none (no handler anywhere)
    boxes=[FINAL],
    browser=[SETUP_URL],      # URLs the browser must receive, [] for none
    brand="ACME",             # the stored brand
    update_info=("/dl/update.ini", "200"),  # the one update-info request, or None
    product_opened=True,      # whether the installed executable is opened
    bound=after("update answered"),  # when the last box may show
    scale=1,                  # screen pixels per design pixel (1.25 at 125 %); only Wine can pose another
    # handed_on: the URLs the program hands to the browser, named only where
    # the browser does not receive them as handed (agreement.py; default: browser)
    reason="newer-version",   # the reason the check program must give (agreement.py)
)

CASES = {
    # The main road: a newer setup is offered.
    "newer-setup": dict(),
    "newer-setup-not-installed": dict(installed=None, product_opened=None),
    "brand-from-renamed-download": dict(program="acmeVlqDownloader (2)"),
    "brand-zeta": dict(program="ZETAVLQDownloader", brand="ZETA"),
    "no-brand": dict(program="Setup", brand="", boxes=[BRAND_NOT_FOUND, FINAL]),
    # The program hands the setup on all the same (the check says so too).
    "no-browser-handler": dict(handler="none", browser=[], handed_on=[SETUP_URL]),

    # The web service gives no location: nothing else is looked at.
    "service-refused": dict(service="refused", boxes=[CONNECTION], reason="service-connect-failed", browser=[],
                            update_info=None, product_opened=False, bound=None),
    "service-down": dict(service="down", boxes=[CONNECTION], reason="service-no-result", browser=[],
                         update_info=None, product_opened=False, bound=after("service answered")),
    "service-no-result": dict(service="noresult", boxes=[CONNECTION], reason="service-no-result", browser=[],
                              update_info=None, product_opened=False, bound=after("service answered")),
    "service-error-status": dict(reply="ERR|0|http://%s/dl/update.ini" % UPDATE_HOST,
                                 boxes=[CONNECTION], browser=[], update_info=None, reason="service-status-not-ok",
                                 product_opened=False, bound=after("service answered")),
    "service-empty-location": dict(reply="OK|0|", boxes=[CONNECTION], browser=[], reason="service-no-location",
                                   update_info=None, product_opened=False, bound=after("service answered")),
    "no-brand-service-refused": dict(program="VLQDownloader", brand="", service="refused",
                                     boxes=[BRAND_NOT_FOUND, CONNECTION], browser=[], reason="service-connect-failed",
                                     update_info=None, product_opened=False, bound=None),

    # The update-info file.
    "update-host-unresolvable": dict(reply=ok("update.ini", UNRESOLVABLE_HOST),
                                     boxes=[CONNECTION], browser=[], update_info=None,
                                     reason="update-host-not-found", bound=after("service answered")),
    "update-info-missing": dict(reply=ok("missing.ini"), boxes=[NOT_FOUND], browser=[], reason="update-status",
                                update_info=("/dl/missing.ini", "404")),
    "update-info-empty": dict(reply=ok("empty.ini"), boxes=[NOT_FOUND], browser=[], reason="update-body-empty",
                              update_info=("/dl/empty.ini", "200")),
    "update-info-no-update-file": dict(reply=ok("no-update-file.ini"), boxes=[NOT_FOUND], reason="no-update-file",
                                       browser=[], update_info=("/dl/no-update-file.ini", "200")),
    "os-too-old": dict(installed="5.2", reply=ok("newer-os.ini"), boxes=[UPGRADE_OS], browser=[], reason="os-too-old",
                       update_info=("/dl/newer-os.ini", "200")),
    "up-to-date": dict(installed="5.2", reply=ok("current.ini"), boxes=[LATEST], browser=[], reason="not-newer",
                       update_info=("/dl/current.ini", "200")),
    # Whatever the file names, the browser gets one argument, a valid URL.
    "setup-name-with-space-and-quote": dict(reply=ok("quoted-name.ini"), browser=[QUOTED_SETUP_URL],
                                            update_info=("/dl/quoted-name.ini", "200")),
}



def hostile_service(behaviour, outcome, **settings):
    """The web service misbehaves; `outcome` is "final" (the exchange still
    yields the location, and nginx then serves the update-info file) or
    "connection" (it yields nothing, and the box follows the reply at once;
    the settings name the check's reason)."""
    result = dict(service="hostile", behaviour=behaviour)
    if outcome == "connection":
        result.update(boxes=[CONNECTION], browser=[], update_info=None, product_opened=False,
                      bound=after("service answered"))
    result.update(settings)
    return result


def hostile_update(behaviour, boxes, status, **settings):
    """The update server misbehaves after the service has named update.ini;
    `status` is the status code it answers with (None: it answers nothing)."""
    result = dict(update_server="hostile", behaviour=behaviour, boxes=boxes,
                  browser=[SETUP_URL] if boxes == [FINAL] else [],
                  update_info=("/dl/update.ini", status), bound=after("update answered"))
    result.update(settings)
    return result


# A hostile network: the web service and the update server as an attacker on
# the path could play them. Each ends in its message within its bound, with
# the program's memory and files checked as in every case.
HOSTILE = {
    "hostile-service-slow-header": hostile_service("slow-header", "final"),
    # A server that sends without end is hung up on once the head's cap is
    # full: the box follows the hang-up, however long reading up to the cap took.
    "hostile-service-endless-header": hostile_service("endless-header", "connection", reason="service-head-too-long", bound=after("service done")),
    "hostile-service-lf-only-lines": hostile_service("lf-only-lines", "connection", reason="service-head-too-long", bound=after("service done")),
    "hostile-service-no-length": hostile_service("no-length", "connection", reason="service-no-length"),
    "hostile-service-length-twice": hostile_service("length-twice", "final"),
    "hostile-service-length-lower-case": hostile_service("length-lower-case", "connection", reason="service-no-length"),
    "hostile-service-length-zero": hostile_service("length-zero", "connection", reason="service-length-not-positive"),
    "hostile-service-length-negative": hostile_service("length-negative", "connection", reason="service-length-not-positive"),
    "hostile-service-length-2-31": hostile_service("length-2-31", "connection", reason="service-length-too-large"),
    "hostile-service-length-2-31-less-1": hostile_service("length-2-31-less-1", "connection", reason="service-length-too-large",
                                                          bound=after("service done")),
    "hostile-service-short-body-then-close": hostile_service(
        "short-body-then-close", "connection", reason="service-body-timed-out", bound=stalled("service done", BODY_BUDGET)),
    "hostile-service-reset-mid-body": hostile_service(
        "reset-mid-body", "connection", reason="service-body-timed-out", bound=stalled("service done", BODY_BUDGET)),
    "hostile-service-extra-bytes": hostile_service("extra-bytes", "final"),
    "hostile-service-zero-byte-in-result": hostile_service("zero-byte-in-result", "connection", reason="service-no-result"),
    "hostile-service-chunked": hostile_service("chunked", "connection", reason="service-no-length"),
    "hostile-service-status-500-with-result": hostile_service("status-500-with-result", "final"),
    "hostile-service-status-302": hostile_service("status-302", "connection", reason="service-length-not-positive"),
    # A location that is no web address is never read from the disk or a share.
    "hostile-service-file-url": hostile_service("file-url", "connection", product_opened=True, reason="update-host-not-found"),
    "hostile-service-unc-path": hostile_service("unc-path", "connection", product_opened=True, reason="update-host-not-found"),
    "hostile-service-unresolvable": dict(service="unresolvable", boxes=[CONNECTION], browser=[],
                                         reason="service-host-not-found",
                                         update_info=None, product_opened=False, bound=None),

    "hostile-update-refused": dict(update_server="refused", boxes=[NOT_FOUND], browser=[], update_info=None,
                                   reason="update-connect-failed",
                                   bound=after("service answered")),
    # The box follows the head's last piece, not its first.
    "hostile-update-slow-header": hostile_update("update-slow-header", [FINAL], "200", bound=after("update done")),
    "hostile-update-endless-header": hostile_update("update-endless-header", [NOT_FOUND], "200", reason="update-head-too-long",
                                                    bound=after("update done")),
    "hostile-update-status-500": hostile_update("update-status-500", [NOT_FOUND], "500", reason="update-status"),
    "hostile-update-redirect": hostile_update("update-redirect", [NOT_FOUND], "302", reason="update-body-empty"),
    "hostile-update-not-utf8": hostile_update("update-not-utf8", [NOT_FOUND], "200", reason="update-body-not-utf8"),
    "hostile-update-100-mb": hostile_update("update-100-mb", [NOT_FOUND], "200", reason="update-body-too-long", bound=after("update done")),
    "hostile-update-length-2-31": hostile_update("update-length-2-31", [NOT_FOUND], "200", reason="update-body-too-long"),
    "hostile-update-reset-mid-body": hostile_update("update-reset-mid-body", [NOT_FOUND], "200", reason="no-update-file",
                                                    bound=after("update done")),
    "hostile-update-silent": hostile_update("update-silent", [NOT_FOUND], None, reason="update-head-timed-out",
                                            bound=stalled("update done", UPDATE_TIMEOUT)),
    # Within the size cap, but nothing a real file holds: refused before the
    # INI reader could run out of stack or memory on it.
    "hostile-update-deep-section": hostile_update("update-deep-section", [NOT_FOUND], "200", reason="beyond-reader-limits"),
    "hostile-update-deep-banner-key": hostile_update("update-deep-banner-key", [NOT_FOUND], "200", reason="beyond-reader-limits"),
    "hostile-update-empty-lines": hostile_update("update-empty-lines", [NOT_FOUND], "200", reason="beyond-reader-limits"),
    "hostile-update-short-lines": hostile_update("update-short-lines", [NOT_FOUND], "200", reason="beyond-reader-limits"),
    # The status line is read as loosely as the toolkit's HTTP client reads it.
    "hostile-update-status-two-spaces": hostile_update("update-status-two-spaces", [FINAL], "200"),
    "hostile-update-status-no-reason-space": hostile_update("update-status-no-reason-space", [FINAL], "200OK"),
    # Values of the file are never expanded: the browser gets them as written.
    "hostile-update-expandable": hostile_update("update-expandable", [FINAL], "200",
                                                browser=[EXPANDABLE_SETUP_URL]),
}
CASES.update(HOSTILE)
# Without a download prefix, a file may send the browser out of its folder
# (the pinned program refuses it: pinned-file-climbs-out).
CASES["update-file-climbs-out"] = dict(reply=ok("climbs-out.ini"), update_info=("/dl/climbs-out.ini", "200"),
                                       browser=["http://%s/dl/%%2e%%2e/elsewhere/VLQSetup.msi" % UPDATE_HOST])

# The program built with the maker's download prefix: the folder the reference
# update server publishes its setups in. A reply or a file that a network has
# rewritten to send the user elsewhere ends as an unusable file, and nothing
# reaches the browser; the genuine one still does.
PINNED_PREFIX = "http://%s/dl/" % UPDATE_HOST
PINNED = {
    "pinned-genuine": dict(),
    # The same file, named on another host (the update server's own address).
    "pinned-reply-elsewhere": dict(reply=ok("update.ini", UPDATE_ADDRESS), boxes=[NOT_FOUND], browser=[],
                                   reason="setup-outside-download-prefix"),
    # A file whose setup climbs out of the folder with escaped dots.
    "pinned-file-climbs-out": dict(reply=ok("climbs-out.ini"), boxes=[NOT_FOUND], browser=[],
                                   reason="setup-outside-download-prefix",
                                   update_info=("/dl/climbs-out.ini", "200")),
    # A genuine setup whose name the browser gets escaped: the pin judges the
    # URL as the browser gets it, so it passes.
    "pinned-setup-name-with-space-and-quote": dict(reply=ok("quoted-name.ini"), browser=[QUOTED_SETUP_URL],
                                                   update_info=("/dl/quoted-name.ini", "200")),
}


def case(name):
    settings = dict(DEFAULTS)
    settings.update(CASES[name] if name in CASES else PINNED[name])
    return settings


if __name__ == "__main__":
    if sys.argv[1:] == ["--list"]:
        print(";".join(CASES))
        sys.exit(0)
    if sys.argv[1:] == ["--list-pinned"]:
        print(";".join(PINNED))
        sys.exit(0)
    if sys.argv[1:] == ["--pinned-prefix"]:
        print(PINNED_PREFIX)
        sys.exit(0)
    print(__doc__, file=sys.stderr)
    sys.exit(2)
