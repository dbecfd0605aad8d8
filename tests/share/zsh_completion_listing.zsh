# What zsh lists for "quilem-cli WORD<Tab>" in an interactive shell of its own, with FOLDER first
# in fpath: the listing as the terminal shows it.
#   zsh -f zsh_completion_listing.zsh FOLDER WORD
zmodload zsh/zpty
zpty shell zsh -f -i
zpty -w shell "PS1='>'; fpath=(${(q)1} \$fpath); autoload -U compinit; compinit -u -D; zstyle ':completion:*' list-prompt ''; LISTMAX=0; print READY"
zpty -r shell line '*READY*'
zpty -w -n shell "quilem-cli $2"$'\t'
sleep 1
listing=''
while zpty -r -t shell chunk; do listing+=$chunk; done
zpty -d shell
print -r -- "$listing"
