# The soak's plot: the show's memory, its objects and the machine's load over
# the run.  scripts/soak runs it as
#   gnuplot -e "run='DIR'; baseline=MINUTES; title='TEXT'" plot.gp
# and it writes DIR/soak.png from DIR/samples.tsv and DIR/cpu-rates.tsv.
set terminal pngcairo size 1200,1100 font "sans,10"
set output run."/soak.png"
set datafile separator "\t"
set datafile commentschars "#"
set key outside right top vertical
set grid
set xlabel "minutes"
set multiplot layout 3,1 title title font "sans,12"

set arrow 1 from baseline, graph 0 to baseline, graph 1 nohead dashtype 2 linecolor rgb "grey40"
set label 1 "a cycle of slides and effects done" at baseline, graph 0.95 offset 0.5,0 textcolor rgb "grey40"

set title "memory of the show: the least and the most between two samples"
set ylabel "MB"
plot run."/samples.tsv" using ($1/60):($4/1024) with linespoints pointtype 7 pointsize 0.6 title "private (least)", \
     run."/samples.tsv" using ($1/60):($5/1024) with lines dashtype 3 title "private (most)", \
     run."/samples.tsv" using ($1/60):($6/1024) with lines title "working set (least)"

set title "objects and handles of the show"
set offsets graph 0, graph 0, graph 0.15, graph 0
set yrange [0:*]
set y2range [0:*]
set ylabel "objects, threads"
set y2label "handles"
set y2tics
set ytics nomirror
plot run."/samples.tsv" using ($1/60):7 with linespoints pointtype 5 pointsize 0.6 title "GDI objects", \
     run."/samples.tsv" using ($1/60):8 with linespoints pointtype 9 pointsize 0.6 title "USER objects", \
     run."/samples.tsv" using ($1/60):10 with linespoints pointtype 13 pointsize 0.6 title "threads", \
     run."/samples.tsv" using ($1/60):9 axes x1y2 with linespoints pointtype 7 pointsize 0.6 title "handles"
unset y2label
unset y2tics
set ytics mirror

set offsets 0, 0, 0, 0
set title "the machine: CPU use (cores) of the show and of every other process"
set ylabel "cores"
set yrange [0:*]
plot run."/cpu-rates.tsv" using 1:3 with lines linewidth 1.5 title "the show", \
     run."/cpu-rates.tsv" using 1:2 with lines linewidth 1.5 title "other processes"
unset multiplot
