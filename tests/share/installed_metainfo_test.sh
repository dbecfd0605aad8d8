#!/usr/bin/env bash
# The AppStream metainfo as installed passes appstreamcli's validation on a machine without a
# network (in a network namespace of its own where the system lets the test make one): the
# screenshot and the homepage are not fetched, and every check that needs no network is made. A
# copy without its summary must fail, so that the validation is known to look at the file.
#   installed_metainfo_test.sh CMAKE BUILD_FOLDER APPSTREAMCLI
set -euo pipefail
cmake=$1 build=$2 appstreamcli=$3
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
DESTDIR=$stage "$cmake" --install "$build" --prefix /usr >/dev/null
metainfo=$stage/usr/share/metainfo/org.quilem.Quilem.metainfo.xml
[ -f "$metainfo" ] || { echo "no metainfo installed"; exit 1; }

offline=()
if unshare -n true 2>/dev/null; then
    offline=(unshare -n)
elif unshare -rn true 2>/dev/null; then
    offline=(unshare -rn)
fi
echo "validating ${metainfo#"$stage"} ${offline[*]:+(offline: ${offline[*]})}"
"${offline[@]}" "$appstreamcli" validate --no-net --pedantic "$metainfo"

sed '/<summary>/d' "$metainfo" > "$stage/broken.metainfo.xml"
if "${offline[@]}" "$appstreamcli" validate --no-net "$stage/broken.metainfo.xml" >/dev/null 2>&1; then
    echo "a metainfo without its summary passed the validation"
    exit 1
fi
