#!/usr/bin/env bash
# llm_stream and llm_call through quorvel-invoke against the fake model endpoint: events come
# out in the order they were emitted, a split character whole, then the answer. The endpoint
# sends each piece of the stream only after the driver has put out the chunk before it, so the
# pieces arrive apart however loaded the machine is.
set -euo pipefail
driver="$1"
server="$2"
work="$(mktemp -d)"
coproc SERVER { exec "$server"; }
trap 'exec {SERVER[1]}>&-; rm -rf "$work"' EXIT
read -r port <&"${SERVER[0]}"
base="http://127.0.0.1:$port"

mkfifo "$work/to-driver" "$work/from-driver"
"$driver" <"$work/to-driver" >"$work/from-driver" &
exec {to_driver}>"$work/to-driver" {from_driver}<"$work/from-driver"
printf '%s\n' "{\"cmd\":\"llm_stream\",\"args\":{\"url\":\"$base/stream\",\"apiKey\":\"k\",\"body\":\"{}\",\"eventId\":\"a1\"}}" >&"$to_driver"
exec {to_driver}>&-
# Each chunk read releases the next piece; a line that does not come within a minute fails.
while IFS= read -r -t 60 line <&"$from_driver"; do
  printf '%s\n' "$line" >>"$work/stream"
  case "$line" in
    '{"event":"llm-chunk-a1"'*) printf 'next\n' >&"${SERVER[1]}" ;;
  esac
done
exec {from_driver}<&-
wait "$!"
{
  printf '%s\n' "{\"cmd\":\"llm_stream\",\"args\":{\"url\":\"$base/error\",\"body\":\"{}\",\"eventId\":\"a2\"}}"
  printf '%s\n' "{\"cmd\":\"llm_call\",\"args\":{\"url\":\"$base/error\",\"body\":\"{}\"}}"
  printf '%s\n' "{\"cmd\":\"llm_stream\",\"args\":{\"url\":\"$base/stream\",\"body\":\"{}\",\"eventId\":\"a b\"}}"
  printf '%s\n' '{"cmd":"fetch_text","args":{"url":"http://10.0.0.1/"}}'
  printf '%s\n' "{\"cmd\":\"payment_get_order\",\"args\":{\"baseUrl\":\"$base\",\"orderId\":\"o1\"}}"
  printf '%s\n' "{\"cmd\":\"payment_create_order\",\"args\":{\"baseUrl\":\"$base\",\"provider\":\"paypal\",\"amount\":\"1\"}}"
  printf '%s\n' "{\"cmd\":\"image_generate\",\"args\":{\"baseUrl\":\"$base\",\"apiKey\":\"\",\"model\":\"m\",\"prompt\":\"p\"}}"
  printf '%s\n' '{"cmd":"weread_call","args":{"apiName":"/book/chapterinfo","params":{}}}'
} | "$driver" >"$work/errors"

cat >"$work/stream.expected" <<'LINES'
{"event":"llm-chunk-a1","payload":"data: {\"delta\":\"你好"}
{"event":"llm-chunk-a1","payload":"中\"}\n\n"}
{"event":"llm-chunk-a1","payload":"data: {\"delta\":\"world\"}\n\n"}
{"event":"llm-chunk-a1","payload":"data: [DONE]\n\n"}
{"event":"llm-done-a1","payload":null}
{"ok":null}
LINES
cat >"$work/errors.expected" <<'LINES'
{"err":"无效的事件 ID：只能包含 ASCII 字母、数字、-、/、: 和 _"}
{"err":"远程请求必须使用 HTTPS；HTTP 仅允许本机回环地址"}
{"event":"llm-error-a2","payload":"HTTP 500 Internal Server Error: {\"error\":{\"message\":\"模型过载\"}}"}
{"ok":null}
{"err":"HTTP 500 Internal Server Error: {\"error\":{\"message\":\"模型过载\"}}"}
{"ok":{"orderId":"o1","status":"pending"}}
{"err":"不支持的支付方式"}
{"ok":"data:image/png;base64,QUJD"}
{"err":"不支持该微信读书接口"}
LINES

status=0
diff -u "$work/stream.expected" "$work/stream" || status=1
# The network calls of the second batch answer in the order they finish.
diff -u <(sort "$work/errors.expected") <(sort "$work/errors") || status=1
exit "$status"
