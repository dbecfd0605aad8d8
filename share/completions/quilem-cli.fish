# fish completion for quilem-cli: one line for each option.

complete -c quilem-cli -f
complete -c quilem-cli -s h -l help -d 'Print the options and exit'
complete -c quilem-cli -l version -d 'Print the version and exit'
complete -c quilem-cli -s o -l output -r -F -d 'File to write, - for the standard output'
complete -c quilem-cli -s a -x -d 'Percent of a, 0..100'
complete -c quilem-cli -s c -x -d 'Percent of c, 0..100'
complete -c quilem-cli -s g -x -d 'Percent of g, 0..100'
complete -c quilem-cli -s t -x -d 'Percent of t (u with --rna), 0..100'
complete -c quilem-cli -s l -l length -x -d 'Letters in each sequence, 0..100000000'
complete -c quilem-cli -s n -l count -x -d 'Number of sequences, 0..65000'
complete -c quilem-cli -l rna -d 'Write u instead of t'
complete -c quilem-cli -s s -l seed -x -d 'Starting state of the random source, 0..4294967295'
complete -c quilem-cli -s q -l quiet -d 'Print nothing but errors'
