# How often each value 0..9999 comes up: % 10000 of the 15-bit generator against MT19937
# with rejection, measured counts as dots, exact expectations as lines.
# Usage: gnuplot -c value_frequencies.gp TABLE OUTPUT.png   (TABLE from value_frequencies)

table = ARG1
set terminal pngcairo enhanced size 1200,675 font "DejaVu Sans,13" linewidth 1.5
set output ARG2

# The number of draws, from the table's heading line.
stats table using 2 nooutput
draws = STATS_sum

set title sprintf("How often each value 0..9999 comes up in 10^{%d} draws of each source", int(log10(draws) + 0.5))
set xlabel "value"
set ylabel "count"
set xrange [0:9999]
set xtics 1000
set mxtics 2
set format y "%.0f"
set grid ytics
set key top right opaque box width 1

set arrow from 2768, graph 0 to 2768, graph 1 nohead dashtype 3 linecolor rgb "#555555"
set label "2768: from here on, 3 raw values of 32768\nper value instead of 4" \
    at 2868, graph 0.06 left textcolor rgb "#333333"

# The dots stay untitled; the two NaN plots only give the key visible samples of them.
plot table using 1:2 with dots linecolor rgb "#e8743b" notitle, \
     ''    using 1:4 with dots linecolor rgb "#2a78b8" notitle, \
     NaN with points pointtype 7 pointsize 0.8 linecolor rgb "#e8743b" \
         title "% 10000 of the 15-bit generator, measured", \
     NaN with points pointtype 7 pointsize 0.8 linecolor rgb "#2a78b8" \
         title "MT19937 with rejection, measured", \
     table using 1:3 with lines linewidth 2 linecolor rgb "#7a2e0e" \
         title "% 10000, expected: 4/32768 and 3/32768 of the draws", \
     ''    using 1:5 with lines linewidth 2 linecolor rgb "#0d3a61" \
         title "rejection, expected: 1/10000 of the draws"
