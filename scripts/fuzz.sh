#!/usr/bin/env bash
# Fuzzing the parsers of outside bytes with libFuzzer under AddressSanitizer
# and UndefinedBehaviorSanitizer, built with Debian's clang:
#
#   scripts/fuzz.sh                   # the GIF walker for 10 minutes (600 s)
#   scripts/fuzz.sh 3600              # for the given number of seconds
#   scripts/fuzz.sh 600 id_reply      # the parser of identification replies
#   scripts/fuzz.sh 600 picture_ctrl  # the picture control's whole load path
#                                     # (GIF frames decoded, pixel budget)
#   scripts/fuzz.sh 600 reply_codes   # reply classification + identification
#   scripts/fuzz.sh 600 ciprxget      # the TCP/IP reply reader (fetched data)
#   scripts/fuzz.sh 600 hex_field     # the console's special-character field
#   scripts/fuzz.sh 600 module_health # the network check's replies and reports
#   scripts/fuzz.sh 600 transcript    # the reader of saved sessions (--replay)
#   scripts/fuzz.sh 600 telnet_codec  # the telnet framing of network serial ports
#   scripts/fuzz.sh 600 sms_pdu       # SMS PDUs and the store's replies
#   scripts/fuzz.sh 600 reply_router  # the router: sessions of sends, reads, time-outs
#   scripts/fuzz.sh 600 line_discipline # the line's rules: held commands, restarts, withdrawals
#   scripts/fuzz.sh 20 all            # every target in turn, 20 s each
#   scripts/fuzz.sh build             # only build every target
#   scripts/fuzz.sh list              # the targets' names, one a line
#
# It configures build-fuzz with CC=clang CXX=clang++ -DQUILLET_BUILD_FUZZ=ON,
# builds only the target fuzz_<target> (with all: every target, in one build
# on two cores, before the first runs), writes the seed corpus with
# scripts/make-gif-corpus.sh into fuzz/corpus/<target> (not committed) and
# runs the target on it in one process (one core). A crash, a sanitizer report or
# a failed check stops the run with a nonzero status and leaves the input that
# caused it as build-fuzz/crash-* (replay: build-fuzz/fuzz/fuzz_<target> FILE).
set -euo pipefail
cd "$(dirname "$0")/.."
[ -n "${QUILLET_FUZZ_BUILT:-}" ] || scripts/install-deps.sh --fuzz

dir=build-fuzz
targets=(gif_walker id_reply picture_ctrl reply_codes ciprxget hex_field module_health transcript sms_pdu reply_router line_discipline telnet_codec)
if [ "${1:-}" = list ]; then
  printf '%s\n' "${targets[@]}"
  exit 0
fi
seconds=${1:-600}
target=${2:-gif_walker}

configure() {
  local gen=()
  if [ ! -f "$dir/CMakeCache.txt" ] && command -v ninja >/dev/null; then
    gen=(-G Ninja)
  fi
  CC=clang CXX=clang++ cmake -S . -B "$dir" "${gen[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQUILLET_BUILD_FUZZ=ON -DQUILLET_BUILD_TESTS=OFF -DQUILLET_BUILD_BENCH=OFF >/dev/null
}

if [ "$seconds" = build ] || [ "$target" = all ]; then
  configure
  cmake --build "$dir" -j2 --target "${targets[@]/#/fuzz_}"
  [ "$seconds" != build ] || exit 0
  for t in "${targets[@]}"; do
    echo "== fuzz_$t ($seconds s)"
    QUILLET_FUZZ_BUILT=1 "$0" "$seconds" "$t"
  done
  exit 0
fi
corpus=fuzz/corpus/$target

case " ${targets[*]} " in
  *" $target "*) ;;
  *) echo "fuzz.sh: unknown target $target (${targets[*]}, all)" >&2; exit 2 ;;
esac
# Set by the run of all targets, which has built them already.
if [ -z "${QUILLET_FUZZ_BUILT:-}" ]; then
  configure
  cmake --build "$dir" -j2 --target "fuzz_$target"
fi
mkdir -p "$corpus"
case "$target" in
  gif_walker | picture_ctrl) scripts/make-gif-corpus.sh "$corpus" ;;
  id_reply | reply_codes)
    printf '\r\nSIMCOM_Ltd\r\n\r\nOK\r\n' >"$corpus/maker"
    printf '\r\nRevision:1137B03SIM900M64_ST_MMS\r\n\r\nOK\r\n' >"$corpus/revision"
    printf '\r\n460001234567890\r\n\r\nOK\r\n' >"$corpus/imsi"
    printf '\r\n> ' >"$corpus/prompt"
    printf '\r\n+CMTI: "SM",1\r\n\r\nOK\r\n' >"$corpus/cmti"
    printf '\r\nCONNECT OK\r\n' >"$corpus/connect"
    printf '\r\n+CIPRXGET:2,5,0\r\nhello\r\nOK\r\n' >"$corpus/fetch"
    printf '\r\nERROR\r\n' >"$corpus/error"
    ;;
  ciprxget)
    printf '\x07\r\nSEND OK\r\n\r\n+CIPRXGET:1\r\n\r\n+CIPRXGET:2,5,3\r\nOK\r\n\r\nOK\r\n' >"$corpus/fetch"
    printf '\r\n+CIPRXGET: 2,3,0\r\n>OK\r\nOK\r\n\r\nCLOSED\r\n' >"$corpus/data-keywords"
    printf '\r\nSTATE: IP INITIAL\r\n\r\nCONNECT FAIL\r\n' >"$corpus/connect-fail"
    # A hex fetch announcing more than one read, and another command's data
    # header: neither may take the OK after it for data.
    printf '\x05\r\n+CIPRXGET:3,775,3\r\nOK\r\n' >"$corpus/hex-overlong"
    printf '\x09\r\n+HTTPREAD:2232\r\nOK\r\n' >"$corpus/http-header"
    ;;
  module_health)
    # First byte: where the reads are cut.
    printf '\x05\r\n+CPIN: READY\r\n\r\nOK\r\n\r\n+CSQ: 24,0\r\n\r\nOK\r\n' >"$corpus/healthy"
    printf '\x03\r\n+CME ERROR: 10\r\n\r\n+CSQ: 99,99\r\n\r\nOK\r\n\r\n+CREG: 0,5\r\n\r\nOK\r\n' >"$corpus/nosim"
    printf '\x40AT+CGATT?\r\r\n+CGATT: 0\r\n\r\nOK\r\n\r\n+COPS: 0,0,"CHINA MOBILE"\r\n\r\nOK\r\n' >"$corpus/echo"
    printf '\x01\r\nRDY\r\n\r\n+CPIN: NOT READY\r\n\r\nCall Ready\r\n\r\n+CREG: 1,"1806","2CB3"\r\n\r\nERROR\r\n' >"$corpus/reports"
    ;;
  sms_pdu)
    # The first byte of each seed picks the read size.
    printf '\x07\r\n+CMGL: 1,0,,22\r\n0891683108100005F0000D91683119325476F800004250106150300002C834\r\n\r\n+CMTI: "SM",2\r\n\r\nOK\r\n' >"$corpus/listing"
    printf '\x03\r\n+CMGR: 0,,36\r\n0891683108100005F0400D91683119325476F8000842501061503000080500039B02020048\r\n\r\nOK\r\n' >"$corpus/concat"
    printf '\x81\x08\x91\x68\x31\x08\x10\x00\x05\xF0\x51\x00\x07\x91\x68\x01\x80\xF6\x00\x08\xAA\x08\x05\x00\x03\xC3\x02\x01\x00\x48' >"$corpus/submit-octets"
    printf '\x10\x00\x06\x2A\x0D\x91\x68\x31\x19\x32\x54\x76\xF8\x42\x50\x10\x61\x50\x30\x23\x42\x50\x10\x61\x50\x40\x23\x00\x07\x00\x00\x02\xC8\x34' >"$corpus/status-octets"
    ;;
  hex_field)
    printf '0x1A' >"$corpus/ctrl-z"
    printf '0x0D' >"$corpus/cr"
    printf '0X1A' >"$corpus/upper"
    printf '0xZ1' >"$corpus/bad"
    ;;
  transcript)
    cp tests/data/identify.transcript "$corpus/identify"
    printf '00:00:00:000 TX "\\x1A\\"\\\\"\r\n# note\n23:59:59:999 RX ""\n' >"$corpus/escapes"
    ;;
  reply_router)
    # Op bytes: 0/1 a party sends (party, command, line time), 2/3 raw read
    # (length, bytes), 4/5 a read of known pieces, 6 time passes, 7 a close.
    printf '\x00\x01\x00\x00\x04\x00\x00\x06\x0b' >"$corpus/send-ok-timeout"
    printf '\x00\x03\x03\x00\x04\x00\x03\x00\x0c\x00\x04\x00\x00\x07' >"$corpus/fetch-close"
    printf '\x00\x02\x01\x00\x04\x01\x02\x00\x02\x09\r\nRDY\r\nOK' >"$corpus/prompt-restart"
    # A fetch's late answer while the same party's next reply gathers lines.
    printf '\x08\x00\x43\x2b\xf6\x8b\x01\x00\x00\x00\x00\x00\x00\x0c\x74\x74\x74\x74\x4f\x2b\xd1\x2b\x43\x2b\x43\x53\xd1' >"$corpus/late-answer-order"
    ;;
  line_discipline)
    # Op bytes (low nibble): 0-2 a command (party, command, end and cut),
    # 3 raw bytes sent, 4-6 replies (count, pieces, cut), 7 a raw read,
    # 8/9 time passes, 10 a close, 11 a withdrawal, 12 the port refuses
    # (0x1c) or takes (0x0c) writes, 13 the line rate, 14/15 a payload.
    # Bit 0x10: binary send, or a read while a call is up.
    printf '\x00\x01\x04\x00\x00\x00\x01\x01\x04\x00\x02\x00\x1e\x01\x00\x04\x00\x00\x00\x04\x01\x09\x00\x00' >"$corpus/held-behind-payload"
    printf '\x00\x00\x03\x00\x00\x01\x01\x00\x00\x02\x00\x02\x00\x04\x02\x00\x04\x00\x04\x00\x00\x02\x01\x00\x04\x00\x00\x00' >"$corpus/restart-drops-held"
    printf '\x00\x01\x04\x00\x00\x00\x00\x00\x04\x00\x02\x00\x0b\x01\x04\x00\x00\x00\x04\x00\x00\x00' >"$corpus/withdraw-at-prompt"
    printf '\x00\x05\x01\x04\x00\x00\x02\x00\x1c\x04\x00\x00\x00\x0c\x08\xff\x0a' >"$corpus/pending-refused-close"
    printf '\x00\x03\x05\x00\x04\x00\x02\x00\x0e\x03\x01\x00\x01\x00\x00\x04\x00\x0f\x00\x04\x00\x0e\x00' >"$corpus/counted-payload"
    printf '\x00\x02\x07\x00\x04\x00\x03\x00\x1e\x02\x06\x04\x00\x00\x00' >"$corpus/connect-payload"
    printf '\x00\x04\x03\x00\x00\x00\x00\x00\x08\xd0\x04\x00\x0d\x00\x04\x00\x00\x00' >"$corpus/dial-timeout"
    ;;
  telnet_codec)
    # The first byte picks the split of the wire.
    printf '\x03\xff\xfb\x03\xff\xfd\x2c\xff\xfa\x2c\x65\x00\x01\xc2\x00\xff\xf0OK\r\n' >"$corpus/ser2net-opening"
    printf '\x01\xff\xff\xfe\x00GIF89a\xff\xff' >"$corpus/mms-payload"
    ;;
  *) echo "fuzz.sh: unknown target $target (${targets[*]}, all)" >&2; exit 2 ;;
esac
# The picture control is a widget: Qt's offscreen platform, no display needed.
export QT_QPA_PLATFORM=offscreen

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
# Small inputs with many small allocations: a short quarantine and no fill
# keep the pages warm, several times the executions per second.
if [ "$target" = sms_pdu ]; then
  ASAN_OPTIONS=$ASAN_OPTIONS:quarantine_size_mb=16:max_malloc_fill_size=0:malloc_context_size=8
fi
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
exec "$dir/fuzz/fuzz_$target" "$corpus" \
  -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$dir/" -print_final_stats=1
