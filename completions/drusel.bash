# bash completion for drusel: the options and documents, and the node names of the document
# (drusel --nodes DOC) after -n NODE / --node NODE, after --dump DOC and after a document in
# the band form (drusel DOC NODE TOP BOTTOM). Needs nothing but bash itself.

# Adds to COMPREPLY the node names of the document $1 that begin with the word $2 as typed,
# each quoted for the shell, so that a name with blanks or quotes stays one word.
_drusel_node_names() {
  local document=$1 typed=$2 program=${COMP_WORDS[0]} name quoted
  [[ $document == "~/"* ]] && document=$HOME/${document#"~/"}
  [[ $program == "~/"* ]] && program=$HOME/${program#"~/"}
  [[ -f $document ]] || return
  # A word begun with a quote is compared without it, and readline closes the quote behind
  # the name; any other word is compared and completed as the shell quotes the name.
  local bare=${typed#[\"\']}
  while IFS= read -r name; do
    printf -v quoted '%q' "$name"
    if [[ $typed == [\"\']* ]]; then
      [[ $name == "$bare"* ]] && COMPREPLY+=("$name")
    else
      [[ $quoted == "$typed"* ]] && COMPREPLY+=("$quoted")
    fi
  done < <("$program" --nodes "$document" 2>/dev/null)
}

_drusel_files() {
  compopt -o filenames 2>/dev/null
  mapfile -t COMPREPLY < <(compgen "${@:2}" -- "$1")
}

_drusel() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
  local first=${COMP_WORDS[1]}
  COMPREPLY=()
  if ((COMP_CWORD == 1)); then
    if [[ $cur == -* ]]; then
      mapfile -t COMPREPLY < <(compgen -W \
        "-n --node --check --dump --html --nodes --help -h --version" -- "$cur")
    else
      _drusel_files "$cur" -f
    fi
    return
  fi
  case $first in
    -n | --node)
      if ((COMP_CWORD == 2)); then
        _drusel_node_names "${COMP_WORDS[3]:-DRUSEL.DOC}" "$cur"
      elif ((COMP_CWORD == 3)); then
        _drusel_files "$cur" -f
      fi
      ;;
    --check | --nodes)
      ((COMP_CWORD == 2)) && _drusel_files "$cur" -f
      ;;
    --dump)
      if ((COMP_CWORD == 2)); then
        _drusel_files "$cur" -f
      elif ((COMP_CWORD == 3)); then
        _drusel_node_names "${COMP_WORDS[2]}" "$cur"
      fi
      ;;
    --html)
      if [[ $prev == --lang ]]; then
        return
      elif ((COMP_CWORD == 2)) && [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "--lang" -- "$cur")
      else
        _drusel_files "$cur" -f
      fi
      ;;
    -h | --help | --version) ;;
    *)
      # The band form: drusel DOCUMENT NODE [TOP [BOTTOM]].
      ((COMP_CWORD == 2)) && _drusel_node_names "$first" "$cur"
      ;;
  esac
}

complete -F _drusel drusel
