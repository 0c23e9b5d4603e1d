#!/usr/bin/env bash
# The command line's bash completion: what it offers for a few command lines.
#   completion.sh COMPLETION_FILE
set -euo pipefail
# shellcheck source=/dev/null
source "$1"

failures=0
# offers "EXPECTED" WORD...: the words typed so far, the last one being completed.
offers() {
    local expected=$1
    shift
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    _vantrel_upgrade_cli
    local got="${COMPREPLY[*]}"
    if [[ $got != "$expected" ]]; then
        echo "FAIL: '$*' offers '$got', expected '$expected'" >&2
        failures=$((failures + 1))
    fi
}

offers "list upgrade verify watch" vantrel-upgrade-cli ""
offers "upgrade" vantrel-upgrade-cli up
offers "--json" vantrel-upgrade-cli --js
offers "--use-simulator --json --timeout --verbose --language --help --version --serial --all --wait" vantrel-upgrade-cli -s upgrade --
offers "--report" vantrel-upgrade-cli watch --re
offers "--use-simulator --json --timeout --verbose --language --help --version" vantrel-upgrade-cli list -
offers "" vantrel-upgrade-cli upgrade --serial ""
offers "60" vantrel-upgrade-cli upgrade --timeout 6
offers "de en es fr" vantrel-upgrade-cli list --language ""
offers "fr" vantrel-upgrade-cli list --language f
((failures == 0)) && echo "completion: all offers as expected"
exit $((failures > 0))
