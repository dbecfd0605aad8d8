#!/usr/bin/env bash
# Every option that `quilem-cli --help` lists, read when the test runs, is described in the
# OPTIONS section of the manual page and offered by the bash, zsh and fish completions; each
# completion also loads in its shell.
#   help_options_test.sh QUILEM_CLI MAN_PAGE BASH_COMPLETION ZSH_COMPLETION FISH_COMPLETION
set -euo pipefail
cli=$1 man_page=$2 bash_completion=$3 zsh_completion=$4 fish_completion=$5

# The first column of the option lines of the help ("-o,--output FILE REQUIRED" gives -o and
# --output).
mapfile -t options < <("$cli" --help | sed -n '/^Options:/,/^$/p' | grep -E '^  -' |
    awk '{print $1}' | tr ',' '\n' | grep -E '^-')
[ ${#options[@]} -ge 2 ] || { echo "no options read from $cli --help"; exit 1; }

man_options=$(sed -n '/^\.SH OPTIONS/,/^\.SH /p' "$man_page" | sed 's/\\-/-/g')
failures=0
missing() {
    echo "$1: $2 is missing"
    failures=$((failures + 1))
}
# An option as a word of its own: not part of a longer option (-a is not found in --rna).
has_word() { grep -qE -- "(^|[^-a-zA-Z0-9])$1([^-a-zA-Z0-9]|\$)" <<<"$2"; }

for option in "${options[@]}"; do
    has_word "$option" "$man_options" || missing "$man_page (OPTIONS)" "$option"
    has_word "$option" "$(cat "$bash_completion")" || missing "$bash_completion" "$option"
    has_word "${option%%=*}" "$(sed '/^_arguments/d; s/[+=]\]/]/g; s/[+=],/,/g; s/[+=]}/}/g; s/[+=]\[/[/g' "$zsh_completion")" ||
        missing "$zsh_completion" "$option"
    if [[ $option == --* ]]; then
        grep -qE -- "-l ${option#--}( |\$)" "$fish_completion" || missing "$fish_completion" "$option"
    else
        grep -qE -- "-s ${option#-}( |\$)" "$fish_completion" || missing "$fish_completion" "$option"
    fi
done

# The completions load, and bash's offers the long options for "--".
bash -n "$bash_completion" || failures=$((failures + 1))
if [ -r /usr/share/bash-completion/bash_completion ]; then
    offered=$(bash -c 'source /usr/share/bash-completion/bash_completion; source "$1"
        COMP_WORDS=(quilem-cli --); COMP_CWORD=1; COMP_LINE="quilem-cli --"; COMP_POINT=${#COMP_LINE}
        _quilem_cli quilem-cli -- quilem-cli; printf "%s\n" "${COMPREPLY[@]}"' bash "$bash_completion")
    for option in "${options[@]}"; do
        [[ $option != --* ]] || grep -qx -- "$option" <<<"$offered" || missing "bash's offer for --" "$option"
    done
fi
if command -v zsh >/dev/null; then zsh -n "$zsh_completion" || failures=$((failures + 1)); fi
if command -v fish >/dev/null; then fish --no-execute "$fish_completion" || failures=$((failures + 1)); fi

echo "${#options[@]} options of --help checked: ${options[*]}"
[ "$failures" -eq 0 ]
