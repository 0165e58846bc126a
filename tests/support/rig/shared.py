"""What the C++ tests and the Python rig both name, written once: the texts
the program shows, the test hosts and their addresses, and the web-service
exchange of the "WSZQF" call. The C++ tests read it as the header that

    python3 -m rig.shared --header FILE

writes (tests/support/CMakeLists.txt); the hosts files of the integration
tests and of an end-to-end session come from here too (--help)."""
import argparse
import sys

# The texts the program must show the user. They are the tests' own copy, not
# the program's constants, so that a changed text in the program fails them.
TEXTS = dict(
    caption="Message",
    brand_not_found="Brand not found!",
    connection_problem="There is a connection problem!\nPlease try again later!",
    info_not_found="Update info file not found!\nPlease try again later!",
    upgrade_os="Please upgrade your OS to get the latest update!",
    already_latest="You already have the latest version of the program!",
    setup_download="The setup download will begin now.\nAfter it's downloaded, please run the VLQSetup.msi",
)

# The end-to-end runs and the demo: the web service and the update server on
# port 80 of two loopback addresses of a private network namespace.
SERVICE_ADDRESS = "127.0.0.1"
UPDATE_ADDRESS = "127.0.0.2"
UPDATE_HOST = "files.tessaloom.example"
# In no hosts file and in no DNS: the private namespace has no route to a resolver.
UNRESOLVABLE_HOST = "nowhere.tessaloom.example"

# The update-check tests (tests/integration): nginx serves the update-info
# files on one name, a server written by the test listens on another, and
# nothing listens on the third; all on port 80.
NGINX_HOST, NGINX_ADDRESS = "update.test", "127.0.0.1"
RAW_HOST, RAW_ADDRESS = "raw.test", "127.0.0.3"
CLOSED_HOST, CLOSED_ADDRESS = "closed.test", "127.0.0.9"
INTEGRATION_HOSTS = ((NGINX_ADDRESS, NGINX_HOST), (RAW_ADDRESS, RAW_HOST), (CLOSED_ADDRESS, CLOSED_HOST))

SOAP12_NS = "http://www.w3.org/2003/05/soap-envelope"
PRODUCT_ID = "R9-INS-S-Corvellan"

# A SOAP 1.2 reply around {body}, and the one whose "WSZQF" result element
# holds {result}, the method's namespace named after the service host {host}.
SOAP_REPLY = ('<?xml version="1.0" encoding="utf-8"?>'
              '<soap:Envelope xmlns:soap="' + SOAP12_NS + '" '
              'xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" '
              'xmlns:xsd="http://www.w3.org/2001/XMLSchema">'
              '<soap:Body>{body}</soap:Body></soap:Envelope>')
WSZQF_REPLY = SOAP_REPLY.replace("{body}", '<WSZQFResponse xmlns="http://{host}/"><WSZQFResult>{result}'
                                           '</WSZQFResult></WSZQFResponse>')

# The request for "WSZQF" with func=1 and param1=the product id, as the program
# must send it to the service host {host}, byte for byte: its head and body.
WSZQF_REQUEST_BODY = ('<?xml version="1.0" encoding="utf-8"?>'
                      '<soap12:Envelope xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" '
                      'xmlns:xsd="http://www.w3.org/2001/XMLSchema" '
                      'xmlns:soap12="' + SOAP12_NS + '">'
                      '  <soap12:Body>    <WSZQF xmlns="http://{host}/">\r\n'
                      '<func>1</func>\r\n'
                      '<param1>' + PRODUCT_ID + '</param1>\r\n'
                      '    </WSZQF>  </soap12:Body></soap12:Envelope>')
WSZQF_REQUEST_HEAD = ("POST /zqdb.asmx HTTP/1.1\r\n"
                      "Host: {host} \r\n"
                      "Content-Type: application/soap+xml; charset=utf-8\r\n"
                      "Content-Length: {length}\r\n\r\n")


def soap_envelope(body):
    return SOAP_REPLY.format(body=body)


def wszqf_reply(host, result):
    return WSZQF_REPLY.format(host=host, result=result)


def wszqf_request_body(host):
    return WSZQF_REQUEST_BODY.format(host=host)


def wszqf_request(host):
    body = wszqf_request_body(host)
    return WSZQF_REQUEST_HEAD.format(host=host, length=len(body.encode())) + body


def _cxx_literal(text, wide=False):
    out = []
    for ch in text:
        if ch in '"\\':
            out.append("\\" + ch)
        elif ch == "\n":
            out.append("\\n")
        elif ch == "\r":
            out.append("\\r")
        elif " " <= ch <= "~":
            out.append(ch)
        else:
            raise ValueError("no plain ASCII: %r" % text)
    return ("L" if wide else "") + '"' + "".join(out) + '"'


def _camel(name):
    return "k" + "".join(part.upper() if part == "os" else part.capitalize() for part in name.split("_"))


def header():
    lines = ["// Written by rig/shared.py (python3 -m rig.shared --header); edit that file instead.",
             "#pragma once", "", "namespace rig {", "", "namespace texts {"]
    lines += ["inline constexpr wchar_t %s[] = %s;" % (_camel(n), _cxx_literal(t, True)) for n, t in TEXTS.items()]
    lines += ["}  // namespace texts", "", "namespace hosts {"]
    for name in ("UPDATE_HOST", "UNRESOLVABLE_HOST", "NGINX_HOST", "NGINX_ADDRESS", "RAW_HOST", "RAW_ADDRESS",
                 "CLOSED_HOST", "CLOSED_ADDRESS"):
        lines.append("inline constexpr char %s[] = %s;" % (_camel(name.lower()), _cxx_literal(globals()[name])))
    lines += ["}  // namespace hosts", "", "namespace soap {"]
    for name in ("PRODUCT_ID", "SOAP_REPLY", "WSZQF_REPLY", "WSZQF_REQUEST_HEAD", "WSZQF_REQUEST_BODY"):
        lines.append("inline constexpr char %s[] = %s;" % (_camel(name.lower()), _cxx_literal(globals()[name])))
    lines += ["}  // namespace soap", "", "}  // namespace rig", ""]
    return "\n".join(lines)


def hosts_file():
    lines = ["127.0.0.1\tlocalhost", "::1\tlocalhost"]
    lines += ["%s\t%s" % pair for pair in INTEGRATION_HOSTS]
    return "\n".join(lines) + "\n"


def session_hosts_file(service_host):
    return ("%s\tlocalhost %s\n%s\t%s\n::1\tlocalhost\n"
            % (SERVICE_ADDRESS, service_host, UPDATE_ADDRESS, UPDATE_HOST))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--header", metavar="FILE", help="write the C++ header here")
    parser.add_argument("--hosts", metavar="FILE", help="write the integration tests' hosts file here")
    parser.add_argument("--session-hosts", nargs=2, metavar=("SERVICE_HOST", "FILE"),
                        help="write the hosts file of an end-to-end session (enter-session) here")
    options = parser.parse_args()
    writes = [(options.header, header), (options.hosts, hosts_file)]
    if options.session_hosts:
        service_host, path = options.session_hosts
        writes.append((path, lambda: session_hosts_file(service_host)))
    for path, text in writes:
        if path:
            with open(path, "w") as out:
                out.write(text())
    return 0


if __name__ == "__main__":
    sys.exit(main())
