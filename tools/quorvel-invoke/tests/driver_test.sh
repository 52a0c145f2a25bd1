#!/usr/bin/env bash
# quorvel-invoke end to end: one output line per answer, bad lines answered with {"err":...}.
set -euo pipefail
driver="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

deep="$(printf '[%.0s' $(seq 1 500))"
{
  printf '%s\n' '{"cmd":"llm_save_key","args":{"provider":"openai","apiKey":"  sk-test  "}}'
  printf '%s\n' '{"cmd":"llm_get_key","args":{"provider":"openai"}}'
  printf '%s\n' ''
  printf '%s\n' 'not json'
  printf '{"cmd":"llm_get_key","args":{"provider":"\xff"}}\n'
  printf '%s\n' "{\"cmd\":\"list_themes\",\"args\":{\"x\":$deep}}"
  printf '%s\n' '{"cmd":"Gzh_render","args":{}}'
  printf '%s\n' '{"cmd":"llm_key_status","args":{"provider":"openai"}}'
  printf '%s\n' '{"cmd":"llm_save_key","args":{"provider":"openai"}}'
  printf '%s\n' '["cmd"]'
  printf '%s\n' '{"cmd":"get_theme_detail","args":{"themeId":"none"}}'
  printf '%s' '{"cmd":"weread_key_status"}'
} | "$driver" >"$work/out" 2>"$work/err"

cat >"$work/expected" <<'LINES'
{"ok":null}
{"ok":"sk-test"}
{"err":"invalid input line: parse error at line 1, column 1: invalid literal"}
{"err":"invalid input line: parse error at line 1, column 42: invalid string: ill-formed UTF-8 byte"}
{"err":"invalid input line: parse error at line 1, column 160: JSON nesting deeper than 128 levels"}
{"err":"Command Gzh_render not found"}
{"ok":true}
{"err":"invalid args `apiKey` for command `llm_save_key`: command `llm_save_key` missing required key `apiKey`"}
{"err":"invalid input line: expected a JSON object"}
{"ok":null}
{"ok":false}
LINES

if ! diff -u "$work/expected" "$work/out"; then
  echo "quorvel-invoke output differs" >&2
  exit 1
fi
if [ -s "$work/err" ]; then
  echo "quorvel-invoke wrote to standard error:" >&2
  cat "$work/err" >&2
  exit 1
fi

# A keyring call never falls back to memory when no Secret Service can be reached.
out="$(printf '%s\n' '{"cmd":"weread_save_key","args":{"apiKey":"wrk-abcdef"}}' |
  DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-such-bus" "$driver" --system-keyring 2>/dev/null)"
case "$out" in
  '{"err":"无法保存微信读书凭据: Couldn'"'"'t access platform secure storage: '*) ;;
  *) echo "unexpected answer without a bus: $out" >&2; exit 1 ;;
esac

# Unknown options are refused, and a gateway that is not a plain loopback origin with a port.
for options in "--bogus" "--weread-gateway" "--weread-gateway https://127.0.0.1:9" \
  "--weread-gateway http://127.0.0.1" "--weread-gateway http://10.0.0.1:80" \
  "--weread-gateway http://127.0.0.1:80/x" "--weread-gateway http://127.0.0.1.example:80"; do
  # shellcheck disable=SC2086
  if "$driver" $options </dev/null 2>/dev/null; then
    echo "quorvel-invoke accepted: $options" >&2
    exit 1
  fi
done
# A refused gateway call answers the command's own message through the loopback origin.
out="$(printf '%s\n' '{"cmd":"weread_call","args":{"apiName":"/book/chapterinfo","params":{}}}' |
  "$driver" --weread-gateway http://127.0.0.1:9 2>/dev/null)"
if [ "$out" != '{"err":"不支持该微信读书接口"}' ]; then
  echo "unexpected weread_call answer: $out" >&2
  exit 1
fi
# A task's answer arrives while the input is still open, and the next line is read after it.
coproc DRIVER { exec "$driver" --weread-gateway http://127.0.0.1:9 2>/dev/null; }
driver_pid="$DRIVER_PID"
printf '%s\n' '{"cmd":"weread_call","args":{"apiName":"/book/chapterinfo","params":{}}}' >&"${DRIVER[1]}"
if ! read -r -t 20 answer <&"${DRIVER[0]}" || [ "$answer" != '{"err":"不支持该微信读书接口"}' ]; then
  echo "no task answer while the input is open: ${answer:-nothing}" >&2
  exit 1
fi
printf '%s\n' '{"cmd":"get_theme_detail","args":{"themeId":"none"}}' >&"${DRIVER[1]}"
if ! read -r -t 20 answer <&"${DRIVER[0]}" || [ "$answer" != '{"ok":null}' ]; then
  echo "no answer to the second line: ${answer:-nothing}" >&2
  exit 1
fi
exec {DRIVER[1]}>&-
wait "$driver_pid"

echo "1 passed, 0 failed"
