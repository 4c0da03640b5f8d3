#!/usr/bin/env bash
# Times a backup and a restore of a shop database with jxc-admin against the plainest tools
# doing the same work in the same run: cp of the file, zip of it, unzip of it. Then restores
# once more while a till (jxc-admin sell-test) sells into the same shop, and reports the till's
# longest pause between two saves (its save waits for the copy, up to 5 s) and whether a save
# failed.
#
#   build/bin/jxc-bench --db /tmp/big/tesjxc.db --reps 1     # makes the big shop once (kept)
#   bash bench/backup_bench.sh /tmp/big/tesjxc.db
set -euo pipefail
BIN=${BIN:-$(dirname "$0")/../build/bin}
src=${1:?usage: backup_bench.sh SHOP_DATABASE}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/data" "$work/bak" "$work/plain"
cp "$src" "$work/data/tesjxc.db"
db=$work/data/tesjxc.db

secs() { # runs a command, prints its wall time in seconds
    local s e
    s=$(date +%s.%N)
    "$@" >/dev/null
    e=$(date +%s.%N)
    echo "$e - $s" | bc
}
row() { printf '%-34s %8.2f s   %6.2f x\n' "$1" "$2" "$(echo "$2 / $3" | bc -l)"; }

size=$(du -m "$db" | cut -f1)
echo "shop database: ${size} MB"
t_cp=$(secs cp "$db" "$work/plain/copy.db")
t_zip=$(secs zip -q -j "$work/plain/copy.zip" "$work/plain/copy.db")
t_backup=$(secs "$BIN/jxc-admin" backup "$db" "$work/bak")
archive=$(ls "$work"/bak/jxc_ls_*.bak)
t_unzip=$(secs unzip -q -o "$work/plain/copy.zip" -d "$work/plain/out")
t_restore=$(secs "$BIN/jxc-admin" restore "$db" "$archive")
printf '%-34s %10s   %s\n' "operation" "time" "ratio"
row "cp of the database" "$t_cp" "$t_cp"
row "zip of the database" "$t_zip" "$t_cp"
row "jxc-admin backup (copy + zip)" "$t_backup" "$t_zip"
row "unzip of the database" "$t_unzip" "$t_cp"
row "jxc-admin restore (unzip + checks)" "$t_restore" "$t_unzip"
echo "archive $(du -m "$archive" | cut -f1) MB (zip: $(du -m "$work/plain/copy.zip" | cut -f1) MB)"
echo "ratios: backup against zip, restore against unzip, the rest against cp"

# A restore while a till sells: every save line time-stamped as it comes.
"$BIN/jxc-admin" sell-test "$db" --count 1000000000 --seed 1 2>"$work/till.err" |
    while IFS= read -r line; do echo "$(date +%s.%N) $line"; done >"$work/till.out" &
till=$!
sleep 3
t_live=$(secs "$BIN/jxc-admin" restore "$db" "$archive")
sleep 3
kill "$till" 2>/dev/null || true
wait "$till" 2>/dev/null || true
pause=$(awk 'NR > 1 { d = $1 - p; if (d > m) m = d } { p = $1 } END { printf "%.2f", m }' "$work/till.out")
printf '%-34s %8.2f s\n' "jxc-admin restore, a till selling" "$t_live"
echo "till: $(wc -l <"$work/till.out") sales saved, longest pause ${pause} s;" \
    "failed saves: $(grep -c '保存失败' "$work/till.err" || true)"
