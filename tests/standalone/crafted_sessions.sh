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
