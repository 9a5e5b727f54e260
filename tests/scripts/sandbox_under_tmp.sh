#!/bin/bash
# The sandbox run from a copy under /tmp (as from a checkout there): the
# script, the staged tree, the work directory and the fleet all lie under the
# /tmp that the sandbox hides behind its own tmpfs. The program must print the
# same documents as from the tree itself, and the host's /tmp stays hidden.
#
#   sandbox_under_tmp.sh SANDBOX-SCRIPT STAGE-DIR WORK-DIR
set -euo pipefail
sandbox=$1 stage=$2 work=$3
copy=$(mktemp -d /tmp/hba-sandbox-copy.XXXXXX)
trap 'rm -rf "$copy"' EXIT
rm -rf "$work" && mkdir -p "$work"
cp "$sandbox" "$copy/hba-sandbox"
cp -a "$stage" "$copy/stage"
printf '[adapter A]\nmodel = HX1622\nserial = TMPCOPY001\n[port A/0]\n' >"$copy/fleet.conf"
cp "$copy/fleet.conf" "$work/fleet.conf"
: >"$copy/host-only-file"

fails=0
for args in "-t adapter list" "-t port listcli"; do
  # shellcheck disable=SC2086
  want=$(bash "$sandbox" --stage "$stage" --work "$work/tree" --fleet "$work/fleet.conf" -- \
    /opt/PelgFcEsxcliPlugin/bin/hbaplugin $args)
  # shellcheck disable=SC2086
  got=$(cd / && bash "$copy/hba-sandbox" --stage "$copy/stage" --work "$copy/work" --fleet "$copy/fleet.conf" -- \
    /opt/PelgFcEsxcliPlugin/bin/hbaplugin $args)
  if [ -z "$want" ] || [ "$got" != "$want" ]; then
    echo "FAIL hbaplugin $args from a copy under /tmp:"; echo "$got"; fails=$((fails + 1))
  fi
done
# Inside, /tmp is the sandbox's own: only the kept folder shows, not its
# neighbours on the host.
seen=$(cd / && bash "$copy/hba-sandbox" --stage "$copy/stage" --work "$copy/work" -- \
  /bin/sh -c 'ls -A /tmp; ls "$0"' "$copy")
expected=$(printf '%s\n' "${copy#/tmp/}" fleet.conf hba-sandbox host-only-file stage work)
if [ "$seen" != "$expected" ]; then
  echo "FAIL the sandbox's /tmp shows:"; echo "$seen"; fails=$((fails + 1))
fi
[ "$fails" -eq 0 ] && echo "sandbox under /tmp: all cases passed"
exit "$fails"
