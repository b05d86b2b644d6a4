# Crafted session chunks put into QuorStation's settings file (sourced by the scripts that start
# the program with them, after they set $here and $settings).

# crafted_chunk BYTES: puts a state chunk (a Python bytes expression, in which vc2(text) is the
# framework's form around a text) into the settings file in place of the session's.
crafted_chunk() {
    python3 -c '
import re, sys
sys.path.insert(0, sys.argv[2])
import session_chunk
def vc2(text):
    return b"VC2!" + len(text).to_bytes(4, "little") + text
path = sys.argv[1]
text = open(path, encoding="utf-8").read()
chunk = eval(sys.argv[3])
text = re.sub(r"name=\"filterState\" val=\"[^\"]*\"", lambda m: "name=\"filterState\" val=\"%s\"" % session_chunk.encode(chunk), text)
open(path, "w", encoding="utf-8").write(text)' "$settings" "$here" "$1"
}

# Texts the framework's XML parser never comes back from: an entity that refers to itself, and
# elements nested 40,000 deep.
crafted_entity='b"<!DOCTYPE x [<!ENTITY a \"&&a;\"> ]><QUORNOTE_STATE v=\"&a;\"/>"'
crafted_deep='b"<QUORNOTE_STATE>" + b"<a>" * 40000'

# Texts whose size and shape alone stall the parser for minutes or fill every later session: 100,000
# distinct attribute names, 100,000 distinct element names, a value of a million references, a
# million siblings.
crafted_names='b"<QUORNOTE_STATE" + b"".join(b" a%d=\"\"" % i for i in range(100000)) + b"/>"'
crafted_elements='b"<QUORNOTE_STATE>" + b"".join(b"<e%d/>" % i for i in range(100000)) + b"</QUORNOTE_STATE>"'
crafted_references='b"<QUORNOTE_STATE v=\"" + b"&lt;" * 1000000 + b"\"/>"'
crafted_siblings='b"<QUORNOTE_STATE>" + b"<a/>" * 1000000 + b"</QUORNOTE_STATE>"'
# Beside the good session's own settings and song, a value of 100 MB: only the song may be that large.
crafted_large='session_chunk.settings_chunk_xml(text).encode("utf-8").replace(b"<QUORNOTE_STATE ", b"<QUORNOTE_STATE junk=\"" + b"x" * (100 << 20) + b"\" ", 1)'

# crafted_session KIND: the settings file with that crafted chunk (names, elements, references,
# siblings, large, entity, deep) as its session.
crafted_session() {
    eval "crafted_chunk \"vc2(\$crafted_$1)\""
}

# crafted_large_session KIND: the settings file with a session of hundreds of megabytes that no
# build writes, spelt straight into the framework's text form (three bytes are four characters, so
# a run of equal groups is a run of equal characters): "noform", 300 MB of bytes in no chunk form;
# "decoy", a chunk whose first value reads as the song's opening (b='quorBlob="') before a value of
# 400 MB quoted the other way.
crafted_large_session() {
    python3 -c '
import re, sys
sys.path.insert(0, sys.argv[2])
import session_chunk
kind = sys.argv[3]
def spelt(head, run, count, tail):
    # head and the run are whole groups of three bytes, so their characters join as they stand.
    assert len(head) % 3 == 0 and len(run) == 3
    size = len(head) + 3 * count + len(tail)
    body = session_chunk.encode(head).partition(".")[2] + session_chunk.encode(run).partition(".")[2] * count
    return "%d.%s%s" % (size, body, session_chunk.encode(tail).partition(".")[2])
if kind == "noform":
    value = spelt(b"not", b"abc", 100 << 20, b"")
else:
    head = b"<?xml version=\"1.0\" encoding=\"UTF-8\"?> <QUORNOTE_STATE b=\x27quorBlob=\"\x27 junk=\x27"
    head += b"x" * (-(len(head) + 8) % 3)
    count = (400 << 20) // 3
    tail = b"\x27 quorBlob=\"AAAA\"/>\0"
    length = len(head) + 3 * count + len(tail) - 1
    value = spelt(b"VC2!" + length.to_bytes(4, "little") + head, b"xxx", count, tail)
path = sys.argv[1]
text = open(path, encoding="utf-8").read()
text = re.sub(r"name=\"filterState\" val=\"[^\"]*\"", lambda m: "name=\"filterState\" val=\"%s\"" % value, text)
open(path, "w", encoding="utf-8").write(text)' "$settings" "$here" "$1"
}
