#!/usr/bin/env bash
# The completions as installed under the prefixes /usr/local (a source install) and /usr (the
# package): each lies in a folder that its shell, as the system set it up, searches by itself, and
# the shell completes an option of quilem-cli from the installed file. A shell that is missing is
# left out.
#   installed_completions_test.sh CMAKE BUILD_FOLDER
set -euo pipefail
cmake=$1 build=$2
here=$(cd "$(dirname "$0")" && pwd)
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir -p "$stage/home"
failures=0
fail() {
    echo "$1"
    failures=$((failures + 1))
}
# The one installed file of `name` under `root`.
installed() { find "$1" -name "$2" -type f | head -n 1; }

for prefix in /usr/local /usr; do
    root=$stage/root${prefix//\//_}
    DESTDIR=$root "$cmake" --install "$build" --prefix "$prefix" >/dev/null
    echo "installed under $prefix"

    # bash-completion looks in XDG_DATA_DIRS, /usr/local/share:/usr/share when it is unset.
    file=$(find "$root" -path '*/bash-completion/completions/quilem-cli' -type f)
    folder=${file%/*}
    case ${folder#"$root"} in
    /usr/local/share/bash-completion/completions | /usr/share/bash-completion/completions) ;;
    *) fail "$prefix: bash-completion does not look in ${folder#"$root"}" ;;
    esac
    if [ -r /usr/share/bash-completion/bash_completion ]; then
        offered=$(XDG_DATA_DIRS=${folder%/bash-completion/completions} bash -c '
            source /usr/share/bash-completion/bash_completion
            __load_completion quilem-cli || exit 1
            COMP_WORDS=(quilem-cli --lo); COMP_CWORD=1; COMP_LINE="quilem-cli --lo"; COMP_POINT=${#COMP_LINE}
            _quilem_cli quilem-cli --lo quilem-cli; printf "%s\n" "${COMPREPLY[@]}"') || true
        grep -qx -- --lower <<<"$offered" || fail "$prefix: bash offers '$offered' for --lo, not --lower"
    fi

    if command -v zsh >/dev/null; then
        file=$(installed "$root" _quilem-cli)
        folder=${file%/*}
        # Read whole before grep: grep -q leaves at its first match, and under pipefail the shell's
        # SIGPIPE while it still writes would fail the line now and then.
        searched=$(zsh -fc 'print -l $fpath')
        grep -qx -- "${folder#"$root"}" <<<"$searched" ||
            fail "$prefix: zsh's fpath does not hold ${folder#"$root"}"
        listed=$(timeout 30 zsh -f "$here/zsh_completion_listing.zsh" "$folder" --f | tr -d '\r') || true
        for option in --fasta --fastq --first-record; do
            grep -q -- "$option " <<<"$listed" || fail "$prefix: zsh lists no $option for --f"
        done
    fi

    if command -v fish >/dev/null; then
        file=$(installed "$root" quilem-cli.fish)
        folder=${file%/*}
        searched=$(env -u XDG_DATA_DIRS -u XDG_CONFIG_HOME -u XDG_DATA_HOME HOME="$stage/home" fish -c \
            'printf "%s\n" $fish_complete_path')
        grep -qx -- "${folder#"$root"}" <<<"$searched" ||
            fail "$prefix: fish's fish_complete_path does not hold ${folder#"$root"}"
        # fish completes a command that it finds on PATH.
        offered=$(HOME="$stage/home" PATH="$root$prefix/bin:$PATH" fish -c \
            "set -p fish_complete_path '$folder'; complete -C 'quilem-cli --lo'") || true
        grep -q -- '^--lower' <<<"$offered" || fail "$prefix: fish offers '$offered' for --lo, not --lower"
    fi
done
[ "$failures" -eq 0 ]
