#!/bin/sh
# Runs both chart programs on the same display and prints what the chart
# costs each, and the ratio painter / Qt Charts. Usage: compare.sh BUILD_DIR
# (run under xvfb-run, or with QT_QPA_PLATFORM=offscreen).
set -e
dir=${1:-build/release}/bench/signal
if [ ! -x "$dir/bench_chart_qtcharts" ]; then
  echo "bench_chart_qtcharts was not built: install qt6-charts-dev and libqt6opengl6-dev (the peer only; Quillet does not use them) and configure again" >&2
  exit 1
fi
p=$("$dir/bench_chart_painter")
q=$("$dir/bench_chart_qtcharts")
echo "$p"
echo "$q"
pk=$(echo "$p" | sed 's/.*chart_kib=//')
qk=$(echo "$q" | sed 's/.*chart_kib=//')
pw=$(echo "$p" | sed 's/.*rss_with_chart_kib=\([0-9]*\).*/\1/')
qw=$(echo "$q" | sed 's/.*rss_with_chart_kib=\([0-9]*\).*/\1/')
pb=$(echo "$p" | sed 's/.*rss_before_kib=\([0-9]*\).*/\1/')
qb=$(echo "$q" | sed 's/.*rss_before_kib=\([0-9]*\).*/\1/')
awk -v pk="$pk" -v qk="$qk" -v pw="$pw" -v qw="$qw" -v pb="$pb" -v qb="$qb" 'BEGIN {
  printf "before any chart (the library linked): painter/qtcharts = %.2f (%d KiB less)\n", pb / qb, qb - pb;
  printf "chart alone: painter/qtcharts = %.2f\n", (qk > 0 ? pk / qk : 0);
  printf "whole process with chart: painter/qtcharts = %.2f\n", pw / qw }'
