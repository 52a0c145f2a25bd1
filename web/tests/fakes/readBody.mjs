/** The body of a request as bytes; rejects once it grows past `limit` bytes. */
export function readBytes(req, limit) {
  return new Promise((ok, fail) => {
    const chunks = [];
    let size = 0;
    req.on('data', (chunk) => {
      size += chunk.length;
      if (size > limit) {
        fail(new Error('request body too large'));
        req.destroy();
      } else chunks.push(chunk);
    });
    req.on('end', () => ok(Buffer.concat(chunks)));
    req.on('error', fail);
  });
}

/** The body of a request as UTF-8 text; rejects once it grows past `limit` bytes. */
export async function readBody(req, limit) {
  return (await readBytes(req, limit)).toString('utf8');
}

/** The JSON value of `text`, or undefined when it is not JSON. */
export function parseJson(text) {
  try {
    return JSON.parse(text);
  } catch {
    return undefined;
  }
}
