# bash completion for quilem-cli                              -*- shell-script -*-

_quilem_cli() {
    local cur prev words cword
    _init_completion || return

    # The options that take a value, and those that take none; a new option goes in one list.
    local value_options='-o --output -a -c -g -t --gc --like --order --shape --shuffle -k --shuffles --window -l --length -n --count -s --seed -w --width --prefix --quality --paired --first-record -j --threads --level --report --check'
    local flag_options='-h --help -V --version --per-record --rna -q --quiet --fasta --fastq --desktop --upper --lower --compress --no-eof-block --index'

    case $prev in
    -o | --output | --like | --shape | --shuffle | --report | --paired)
        _filedir
        return
        ;;
    --check)
        _filedir json
        return
        ;;
    -a | -c | -g | -t | --gc | --order | -k | --shuffles | --window | -l | --length | -n | --count | -s | --seed | -w | --width | --prefix | --quality | --first-record | -j | --threads | --level)
        return # a number of the user's choosing
        ;;
    esac

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$value_options $flag_options" -- "$cur"))
    fi
} &&
    complete -F _quilem_cli quilem-cli
