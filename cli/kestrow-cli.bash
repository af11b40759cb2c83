# Bash completion of kestrow-cli: its commands, their options, and paths.

_kestrow_cli()
{
    local current=${COMP_WORDS[COMP_CWORD]}
    local command=""
    local i
    for ((i = 1; i < COMP_CWORD; i++)); do
        case ${COMP_WORDS[i]} in
            -*) ;;
            *) command=${COMP_WORDS[i]}; break ;;
        esac
    done

    local words
    case $command in
        "")
            words="status log diff check serve --help --version"
            ;;
        status)
            words="--recursive --json -z --changed --locked --mine --others --unversioned
                   --versioned --exit-code --places= --jobs= --help"
            ;;
        log)
            words="--recursive --json --since= --places= --jobs= --help"
            ;;
        diff)
            words="--recursive --stat --name-only --unified= --help"
            ;;
        check)
            words="--recursive --warning= --critical= --locked-warn= --locked-crit= --help"
            ;;
        serve)
            words="--help"
            ;;
        *)
            words=""
            ;;
    esac

    # serve takes no paths: they come through its connection.
    if [[ -z $command || $current == -* || $command == serve ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$words" -- "$current")
    else
        mapfile -t COMPREPLY < <(compgen -f -- "$current")
        compopt -o filenames 2>/dev/null
    fi
}

complete -F _kestrow_cli kestrow-cli
