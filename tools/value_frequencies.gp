# Above: how often each value 0..9999 comes up, % 10000 of the 15-bit generator against
# MT19937 with rejection, measured counts as dots, exact expectations as lines. Below: how
# modbench's trial counts of 5 spread over many seeds, against independent draws.
# Usage: gnuplot -c value_frequencies.gp TABLE COUNTS OUTPUT.png
#   (TABLE from value_frequencies, COUNTS from modbench_spread)

table = ARG1
counts = ARG2
set encoding utf8
set terminal pngcairo enhanced size 1200,1150 font "DejaVu Sans,13" linewidth 1.5
set output ARG3

orange = "#e8743b"
blue = "#2a78b8"
dark_orange = "#7a2e0e"
dark_blue = "#0d3a61"
watched = "#1b8a3a"

# The number of draws, from the table's heading line.
stats table using 2 nooutput
draws = STATS_sum
power = int(log10(draws) + 0.5)
# modbench's counts of 5 over the seeds: every trial's, then every report's average.
stats counts index 0 using 1 nooutput
trials = STATS_records
trial_sd = STATS_stddev
stats counts index 1 using 1 nooutput
reports = STATS_records
average_sd = STATS_stddev
per_value = draws / 10000.0
four = draws * 4 / 32768.0
three = draws * 3 / 32768.0
# 12207.03 as "12,207".
thousands(x) = sprintf("%d,%03d", int(x + 0.5) / 1000, int(x + 0.5) % 1000)

set multiplot
set size 1, 0.62
set origin 0, 0.38
set title sprintf("How often each value 0..9999 comes up in 10^{%d} draws of each source", power)
set xlabel "value" offset 0, 0.5
set ylabel sprintf("draws of the value in 10^{%d}", power)
set xrange [-150:10149]
set yrange [8500:12900]
set xtics 0, 1000, 9000
set mxtics 2
# Tic labels with thousands separators, whatever the locale.
set ytics ()
do for [y = 8500:12500:500] { set ytics add (thousands(y) y) }
set grid ytics
set key at graph 0.99, graph 0.985 right top opaque box width 1 samplen 2 spacing 1.1

set arrow 1 from 2768, graph 0 to 2768, graph 1 nohead dashtype 3 linecolor rgb "#555555"
set label 1 "2768 = 32768 - 3 · 10000: from here on, 3 raw values\nof 32768 per value instead of 4" \
    at 2868, 11200 left textcolor rgb "#333333"
# The levels, beside their lines.
set label 2 sprintf("%s = 10^{%d} · 4/32768", thousands(four), power) \
    at 1384, four + 480 center textcolor rgb dark_orange
set label 3 sprintf("%s = 10^{%d} / 10000", thousands(per_value), power) \
    at 6400, per_value + 420 center textcolor rgb dark_blue
set label 4 sprintf("%s = 10^{%d} · 3/32768", thousands(three), power) \
    at 6400, three - 420 center textcolor rgb dark_orange
# The two values the programs watch, one on each side of the step.
set arrow 2 from 5, graph 0 to 5, graph 1 nohead linewidth 1.5 linecolor rgb watched
set arrow 3 from 9995, graph 0 to 9995, graph 1 nohead linewidth 1.5 linecolor rgb watched
set label 5 "5" at 75, 8620 left textcolor rgb watched font ",14"
set label 6 "9995" at 9925, 8620 right textcolor rgb watched font ",14"
set label 7 "the values modbench and unibench watch" at 5000, 8620 center textcolor rgb watched
set label 8 "axis starts at 8,500, not 0" at 100, 8900 left textcolor rgb "#333333"

is_watched(v) = (v == 5 || v == 9995)
plot table using 1:2 with points pointtype 7 pointsize 0.22 linecolor rgb orange \
         title "% 10000 of the 15-bit generator, measured", \
     ''    using 1:4 with points pointtype 7 pointsize 0.22 linecolor rgb blue \
         title "MT19937 with rejection, measured", \
     ''    using 1:3 with lines linewidth 2 linecolor rgb dark_orange \
         title "% 10000, expected: 4/32768 and 3/32768 of the draws", \
     ''    using 1:5 with lines linewidth 2 linecolor rgb dark_blue \
         title "rejection, expected: 1/10000 of the draws", \
     ''    using 1:(is_watched($1) ? $2 : NaN) with points pointtype 6 pointsize 1.6 \
         linewidth 2 linecolor rgb watched notitle, \
     ''    using 1:(is_watched($1) ? $4 : NaN) with points pointtype 6 pointsize 1.6 \
         linewidth 2 linecolor rgb watched notitle

# Below: modbench's counts of 5 over many seeds, as shares per unit of count, against the
# normal curves of binomial counts of the same mean: one trial, then the ten-trial average.
unset arrow
unset label
p = 4 / 32768.0
mean = 1e9 * p
binomial_sd = sqrt(mean * (1 - p))
normal(x, s) = exp(-0.5 * ((x - mean) / s) ** 2) / (s * sqrt(2 * pi))
bin(x, width) = width * (floor(x / width) + 0.5)
set size 0.5, 0.38
set xlabel "count of 5" offset 0, 0.5
set ylabel "share per unit of count"
set autoscale y
set yrange [0:*]
set mxtics 5
set format y "%.4f"
set ytics autofreq
set style fill transparent solid 0.6 noborder
set key at graph 0.98, graph 0.97 right top opaque box width 1 samplen 2 font ",11"
set samples 400

set origin 0, 0
set title sprintf("modbench, one trial of 10^9 draws, over %d seeds", reports)
set xrange [mean - 4 * binomial_sd:mean + 4 * binomial_sd]
set xtics ()
do for [x = 121000:123000:500] { set xtics add (thousands(x) x) }
width = 10
plot counts index 0 using (bin($1, width)):(1.0 / (trials * width)) smooth frequency \
         with boxes linecolor rgb orange title sprintf("computed: ±%.0f", trial_sd), \
     normal(x, binomial_sd) with lines linewidth 2 linecolor rgb "#555555" \
         title sprintf("independent draws: ±%.0f", binomial_sd)

set origin 0.5, 0
set title sprintf("modbench, average of its 10 trials, over %d seeds", reports)
set xrange [mean - 4 * binomial_sd / sqrt(10):mean + 4 * binomial_sd / sqrt(10)]
set xtics ()
do for [x = 121800:122400:200] { set xtics add (thousands(x) x) }
set ylabel ""
set format y "%.3f"
width = 4
plot counts index 1 using (bin($1, width)):(1.0 / (reports * width)) smooth frequency \
         with boxes linecolor rgb dark_orange title sprintf("computed: ±%.0f", average_sd), \
     normal(x, binomial_sd / sqrt(10)) with lines linewidth 2 linecolor rgb "#555555" \
         title sprintf("independent draws: ±%.0f", binomial_sd / sqrt(10))
unset multiplot
