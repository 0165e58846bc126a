#!/usr/bin/python3
"""The end-to-end cases: each is one run of the built program under a name of
its own, against the reference service, with what the user must see.

    cases.py --list      prints the case names (CTest reads them)
"""
import sys

UPDATE_HOST = "files.tessaloom.example"
UNRESOLVABLE_HOST = "nowhere.tessaloom.example"

BRAND_NOT_FOUND = "Brand not found!"
CONNECTION = "There is a connection problem!\nPlease try again later!"
NOT_FOUND = "Update info file not found!\nPlease try again later!"
UPGRADE_OS = "Please upgrade your OS to get the latest update!"
LATEST = "You already have the latest version of the program!"
FINAL = "The setup download will begin now.\nAfter it's downloaded, please run the VLQSetup.msi"

SETUP_URL = "http://%s/dl/VLQSetup.msi" % UPDATE_HOST


def ok(info, host=UPDATE_HOST):
    """A good reply of the web service naming an update-info file."""
    return "OK|0|http://%s/dl/%s" % (host, info)


# Defaults of every case; each case names what differs.
DEFAULTS = dict(
    program="ACMEVLQDownloader",
    installed="5.1",          # release of the installed product, or None
    service="reply",          # reply | noresult | down | refused
    reply=ok("update.ini"),
    handler="record",         # record | none (no handler anywhere)
    boxes=[FINAL],
    browser=[SETUP_URL],      # URLs the browser must receive, [] for none
    brand="ACME",             # the stored brand
    update_info=("/dl/update.ini", "200"),  # the one update-info request, or None
    product_opened=True,      # whether the installed executable is opened
)

CASES = {
    # The main road: a newer setup is offered.
    "newer-setup": dict(),
    "newer-setup-not-installed": dict(installed=None, product_opened=None),
    "brand-from-renamed-download": dict(program="acmeVlqDownloader (2)"),
    "no-brand": dict(program="Setup", brand="", boxes=[BRAND_NOT_FOUND, FINAL]),
    "no-browser-handler": dict(handler="none", browser=[]),

    # The web service gives no location: nothing else is looked at.
    "service-refused": dict(service="refused", boxes=[CONNECTION], browser=[],
                            update_info=None, product_opened=False),
    "service-down": dict(service="down", boxes=[CONNECTION], browser=[],
                         update_info=None, product_opened=False),
    "service-no-result": dict(service="noresult", boxes=[CONNECTION], browser=[],
                              update_info=None, product_opened=False),
    "service-error-status": dict(reply="ERR|0|http://%s/dl/update.ini" % UPDATE_HOST,
                                 boxes=[CONNECTION], browser=[], update_info=None,
                                 product_opened=False),
    "service-empty-location": dict(reply="OK|0|", boxes=[CONNECTION], browser=[],
                                   update_info=None, product_opened=False),
    "no-brand-service-refused": dict(program="VLQDownloader", brand="", service="refused",
                                     boxes=[BRAND_NOT_FOUND, CONNECTION], browser=[],
                                     update_info=None, product_opened=False),

    # The update-info file.
    "update-host-unresolvable": dict(reply=ok("update.ini", UNRESOLVABLE_HOST),
                                     boxes=[CONNECTION], browser=[], update_info=None),
    "update-info-missing": dict(reply=ok("missing.ini"), boxes=[NOT_FOUND], browser=[],
                                update_info=("/dl/missing.ini", "404")),
    "update-info-empty": dict(reply=ok("empty.ini"), boxes=[NOT_FOUND], browser=[],
                              update_info=("/dl/empty.ini", "200")),
    "update-info-no-update-file": dict(reply=ok("no-update-file.ini"), boxes=[NOT_FOUND],
                                       browser=[], update_info=("/dl/no-update-file.ini", "200")),
    "os-too-old": dict(installed="5.2", reply=ok("newer-os.ini"), boxes=[UPGRADE_OS], browser=[],
                       update_info=("/dl/newer-os.ini", "200")),
    "up-to-date": dict(installed="5.2", reply=ok("current.ini"), boxes=[LATEST], browser=[],
                       update_info=("/dl/current.ini", "200")),
}


def case(name):
    settings = dict(DEFAULTS)
    settings.update(CASES[name])
    return settings


if __name__ == "__main__":
    if sys.argv[1:] == ["--list"]:
        print(";".join(CASES))
        sys.exit(0)
    print(__doc__, file=sys.stderr)
    sys.exit(2)
