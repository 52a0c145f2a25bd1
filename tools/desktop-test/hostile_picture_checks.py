#!/usr/bin/env python3
"""Pictures whose header lies about their size, picked in the real window: a JPEG with a stuffed
zero where its first marker is due (a 1 x 1 decoy frame header where a walk reading it as a
segment lands, a real 20000 x 20000 frame behind), and a GIF whose graphic control extension
says 0 bytes before a 20000 x 20000 frame. Each is picked in the article page and in the card
studio: it is refused with the page's message before it is decoded, and the web process's peak
memory stays below 1 GB. Honest files of the same shapes are refused by their size.
  python3 hostile_picture_checks.py BUILD_DIR SCREENSHOT_DIR
Saves no screenshot."""

import base64
import os
import struct
import sys

import harness
from article_checks import hand_picture_to_chooser
from driver import ArticleDriver, process_tree
from harness import check, wait
from picture_checks import error_line, hand_file, seed

SIDE = 20000
PEAK_LIMIT = 1 << 30


def jpeg(stuffed):
    """A grey SIDE x SIDE baseline JPEG: every block a DC difference of 0 and an end of block,
    one bit each under one-code tables, so the scan is all zero bytes. An APP1 segment holds a
    1 x 1 frame header; with `stuffed`, FF 00 00 10 stands before it, so that reading FF 00 as a
    segment of length 16 lands on that header."""
    decoy = bytes([0xFF, 0xC0, 0, 11, 8, 0, 1, 0, 1, 1, 1, 0x11, 0])
    app1 = b"A" * 10 + decoy + b"A"
    one_code = bytes([1] + [0] * 15 + [0])
    blocks = (SIDE // 8) * (SIDE // 8)
    return b"".join(
        [
            b"\xff\xd8",
            b"\xff\x00\x00\x10" if stuffed else b"",
            b"\xff\xe1" + struct.pack(">H", len(app1) + 2) + app1,
            b"\xff\xdb\x00\x43\x00" + bytes([1] * 64),
            b"\xff\xc0\x00\x0b\x08" + struct.pack(">HH", SIDE, SIDE) + b"\x01\x01\x11\x00",
            b"\xff\xc4\x00\x14\x00" + one_code,
            b"\xff\xc4\x00\x14\x10" + one_code,
            b"\xff\xda\x00\x08\x01\x01\x00\x00\x3f\x00",
            bytes(blocks * 2 // 8),
            b"\xff\xd9",
        ]
    )


def lzw_zeros(pixels):
    """GIF LZW data (minimum code size 2) for `pixels` pixels of colour 0, in sub-blocks. Each
    new code stands for one zero more than the one before; once the table is full its last code
    repeats. Codes widen when a decoder's table reaches the next power of two."""
    clear, end = 4, 5
    size, next_code = 3, 6
    out, bits, count = bytearray(), 0, 0

    def emit(code):
        nonlocal bits, count
        bits |= code << count
        count += size
        while count >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            count -= 8

    emit(clear)
    left = pixels
    while left > 0:
        run = min(left, next_code - 5)  # the longest run the table holds
        emit(0 if run == 1 else run + 4)
        left -= run
        if next_code < 4096:
            next_code += 1
            if next_code == (1 << size) + 1 and size < 12:
                size += 1
    emit(end)
    if count:
        out.append(bits & 0xFF)
    blocks = bytearray([2])
    for at in range(0, len(out), 255):
        piece = out[at : at + 255]
        blocks += bytes([len(piece)]) + piece
    return bytes(blocks + b"\x00")


def gif(control_length):
    """A GIF whose 1 x 1 screen is followed by a graphic control extension whose length byte is
    `control_length` and then a SIDE x SIDE frame of one colour. A decoder reads the extension's
    four bytes whatever its length byte says; the first of them is the trailer's byte.
    """
    return b"".join(
        [
            b"GIF89a",
            struct.pack("<HH", 1, 1),
            b"\x80\x00\x00\x00\x00\x00\xff\xff\xff",
            bytes([0x21, 0xF9, control_length, 0x3B, 0, 0, 0, 0]),
            b"\x2c" + struct.pack("<HHHH", 0, 0, SIDE, SIDE) + b"\x00",
            lzw_zeros(SIDE * SIDE),
            b"\x3b",
        ]
    )


def web_process_peak(pid):
    """The largest peak resident size (VmHWM) of the program's web processes, in bytes."""
    peak = 0
    for member in process_tree(pid):
        try:
            with open(f"/proc/{member}/comm") as f:
                if not f.read().startswith("WebKitWebProces"):
                    continue
            with open(f"/proc/{member}/status") as f:
                for line in f:
                    if line.startswith("VmHWM:"):
                        peak = max(peak, int(line.split()[1]) * 1024)
        except OSError:
            continue
    return peak


UNDECODABLE = "图片无法解码，文件格式可能不正确或文件已损坏"
SIDE_MESSAGE = f"图片尺寸为 {SIDE}×{SIDE}px，单边不能超过 8192px"
# The card studio's reader refuses what it cannot read and what has too many pixels.
CARD_UNREADABLE = "图片导入失败: 无法读取该图片"
CARD_TOO_LARGE = "图片导入失败: 图片像素超过 5000 万，无法处理"

FILES = [
    # name, content, article message, card message
    ("stuffed.jpg", "image/jpeg", jpeg(True), UNDECODABLE, CARD_UNREADABLE),
    ("control0.gif", "image/gif", gif(0), UNDECODABLE, CARD_UNREADABLE),
    ("honest.jpg", "image/jpeg", jpeg(False), SIDE_MESSAGE, CARD_TOO_LARGE),
    ("control4.gif", "image/gif", gif(4), SIDE_MESSAGE, CARD_TOO_LARGE),
]


def peak_check(a, where):
    peak = web_process_peak(a.program.process.pid)
    check(
        f"{where}: the web process's peak memory stays below 1 GB",
        0 < peak < PEAK_LIMIT,
        f"{peak / (1 << 20):.0f} MB",
    )
    print(f"  {where}: web process peak {peak / (1 << 20):.0f} MB")


def article_checks(a):
    check(
        "the article page opens",
        a.open_article_page()
        and a.s.wait_for("return !!document.querySelector('textarea.article-markdown');"),
    )
    for name, kind, content, message, _card in FILES:
        hand_picture_to_chooser(a, base64.b64encode(content).decode(), name, kind)
        a.click("[data-action='insertImage']")
        shown = wait(
            lambda: a.s.execute(
                "return document.querySelector('#article-message-text')?.textContent;"
            ),
            timeout=60,
        )
        check(
            f"the article page refuses {name} with the message of its size check",
            shown == f"插入图片失败: {message}",
            str(shown),
        )
        check(
            f"{name} leaves the article text without a picture",
            "qv-image://"
            not in a.s.execute("return document.querySelector('textarea.article-markdown').value;"),
        )
        a.click(".article-message-box button")
        check(
            "the message box closes",
            a.s.wait_for("return !document.querySelector('#article-message-text');"),
        )
        peak_check(a, f"after {name} in the article")


def card_checks(a):
    seed(a, type("NoService", (), {"origin": "http://127.0.0.1:9"})())
    a.click(".page-rail [data-page='card']")
    check(
        "the card page shows the picture block",
        a.s.wait_for("return !!document.querySelector('.card-upload input[type=file]');"),
    )
    for name, _kind, content, _article, message in FILES:
        # Named .png, each passes the upload's type check: the content decides. The upload is
        # on (its label disabled) when the change event has been handled.
        started = hand_file(
            a, base64.b64encode(content).decode(), os.path.splitext(name)[0] + ".png"
        )
        check(f"the upload of {name} starts", started == "true", str(started))
        done = a.s.wait_for(
            "return document.querySelector('.card-upload').getAttribute('aria-disabled') === 'false';",
            timeout=60,
        )
        check(f"the upload of {name} ends", done)
        shown = error_line(a)
        check(
            f"the card studio refuses {name} with its message",
            shown == message,
            str(shown),
        )
        check(
            f"{name} gives the card no picture",
            a.s.execute(
                """const s = JSON.parse(localStorage.getItem('quorvel-card-results')).state;
                return !s.cards[s.activeCardIndex].image;"""
            ),
        )
        peak_check(a, f"after {name} in the card studio")


def hostile_run(r):
    a = r.window(ArticleDriver, "hostile-pictures")
    article_checks(a)
    card_checks(a)
    r.close_window(a, "while lying pictures are picked")


if __name__ == "__main__":
    sys.exit(harness.main("hostile pictures", hostile_run))
