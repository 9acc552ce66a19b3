# Bash completion for verlindo-cli: the commands, the import kinds, the kinds
# of collection, each command's flags, folders for ARCHIVE_DIR and DIR and
# files for FILE. tools/run.sh installs it where bash-completion finds a
# user's completions; sourced from ~/.bashrc it works without bash-completion.

_verlindo_cli_commands=(search duplicates which-disc drives export import tags read-tags forget-unreadable add list delete retitle stats check-update help)

# The candidates that start with the word being completed, quoted for the
# shell ("[cartella]" as "\[cartella\]") unless that word opens a quote.
_verlindo_cli_words()
{
    local word quoted
    for word in "$@"; do
        [[ $word == "$cur"* ]] || continue
        if [[ $quote ]]; then
            COMPREPLY+=("$word")
        else
            printf -v quoted '%q' "$word"
            COMPREPLY+=("$quoted")
        fi
    done
}

# The flags not given yet before the word being completed.
_verlindo_cli_flags()
{
    local given=" ${COMP_WORDS[*]:0:COMP_CWORD} " flag
    for flag in "$@"; do
        [[ $given == *" $flag "* ]] || _verlindo_cli_words "$flag"
    done
}

# Folders (-d) or files and folders (-f); readline quotes them and ends a
# folder with a slash.
_verlindo_cli_paths()
{
    compopt -o filenames 2> /dev/null
    local IFS=$'\n'
    COMPREPLY+=($(compgen "$1" -- "$cur"))
}

_verlindo_cli_flags_of()
{
    case $1 in
        search) _verlindo_cli_flags --all --words --accents --tags --format --drive ;;
        duplicates) _verlindo_cli_flags --all ;;
        stats) _verlindo_cli_flags --tags ;;
        export) _verlindo_cli_flags --format --drive ;;
        read-tags) _verlindo_cli_flags --drive ;;
        import)
            case $2 in
                playlist) _verlindo_cli_flags --no-tags ;;
                cd) _verlindo_cli_flags --exclude --no-tags ;;
                catalog) _verlindo_cli_flags --exclude --dry-run --again ;;
                *) _verlindo_cli_flags --recurse --exclude --auto --no-tags ;;
            esac ;;
        retitle) [[ $3 == '[cartella]' ]] || _verlindo_cli_flags --include --exclude ;;
        check-update) _verlindo_cli_flags --server ;;
        '') _verlindo_cli_flags --help --version ;;
    esac
}

# args[0] is the command, args[1] the first argument after it, and so on.
_verlindo_cli_argument()
{
    local n=${#args[@]}
    case ${args[0]}:$n in
        help:1) _verlindo_cli_words "${_verlindo_cli_commands[@]}" ;;
        import:1) _verlindo_cli_words playlist cd folder catalog ;;
        search:1 | duplicates:1 | which-disc:1 | export:1 | tags:1 | read-tags:1 | forget-unreadable:1 | import:2 | add:1 | list:1 | delete:1 | retitle:1 | stats:1)
            _verlindo_cli_paths -d ;;
        export:2 | tags:2) _verlindo_cli_words CD Playlist single auto ;;
        read-tags:2) _verlindo_cli_words CD Playlist ;;
        import:3)
            case ${args[1]-} in
                playlist) _verlindo_cli_paths -f ;;
                folder) _verlindo_cli_paths -d ;;
                catalog) _verlindo_cli_words csv whereisit cdcat tab ;;
            esac ;;
        import:4) [[ ${args[1]-} == catalog ]] && _verlindo_cli_paths -f ;;
        delete:2 | retitle:2) _verlindo_cli_words Playlist CD '[cartella]' ;;
        delete:3 | retitle:3) [[ ${args[2]-} == '[cartella]' ]] && _verlindo_cli_words '#' ;;
    esac
}

_verlindo_cli()
{
    COMPREPLY=()
    local raw=${COMP_WORDS[COMP_CWORD]}
    local quote=
    [[ $raw == [\'\"]* ]] && quote=${raw:0:1}
    # Words as the program receives them, near enough to compare them: quotes
    # and backslashes taken away.
    local cur=${raw//[\'\"\\]/}

    # The words before the current one, flags and the values of the options
    # that take one left out.
    local -a args=()
    local i
    for ((i = 1; i < COMP_CWORD; i++)); do
        case ${COMP_WORDS[i]}:${COMP_WORDS[i - 1]} in
            -* | *:--server | *:--format | *:--drive) continue ;;
        esac
        args+=("${COMP_WORDS[i]//[\'\"\\]/}")
    done

    local previous=
    ((COMP_CWORD > 1)) && previous=${COMP_WORDS[COMP_CWORD - 1]}
    if [[ $previous == --format ]]; then
        _verlindo_cli_words tsv csv m3u8 html
    elif [[ $previous == --server || $previous == --drive ]]; then
        return 0
    elif [[ $cur == -* ]]; then
        _verlindo_cli_flags_of "${args[0]-}" "${args[1]-}" "${args[2]-}"
    elif ((${#args[@]} == 0)); then
        _verlindo_cli_words "${_verlindo_cli_commands[@]}"
    else
        _verlindo_cli_argument
    fi
    return 0
}

complete -F _verlindo_cli verlindo-cli
