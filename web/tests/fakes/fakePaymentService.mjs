// A fake tip-payment service for the browser and desktop suites. It listens on 127.0.0.1 (a
// free port), records every request, and stops by itself after `idleMs` without requests (and
// after `lifetimeMs` in any case). It speaks:
//   POST /api/payments/orders        creates an order ({orderId, qrCode, amount, provider})
//   GET  /api/payments/orders/{id}   reads an order ({orderId, status})
// Each read answers the next status of the order's script (the last one repeats). Cross-origin
// requests get CORS headers only for origins in `allowOrigins`, as a real service would.
import { createServer } from 'node:http';
import { parseJson, readBody } from './readBody.mjs';

const ORDERS_PATH = '/api/payments/orders';

export async function startFakePaymentService({
  allowOrigins = [],
  statuses = ['pending', 'paid'],
  idleMs = 120_000,
  lifetimeMs = 600_000,
} = {}) {
  const requests = [];
  const orders = new Map();
  let createReply = null;
  let statusScript = statuses;
  let count = 0;
  let idleTimer = null;

  const cors = (req, res) => {
    const origin = req.headers.origin;
    if (origin === undefined || !allowOrigins.includes(origin)) return false;
    res.setHeader('Access-Control-Allow-Origin', origin);
    res.setHeader('Vary', 'Origin');
    return true;
  };

  const send = (res, status, body) => {
    res.writeHead(status, { 'Content-Type': 'application/json', 'Cache-Control': 'no-store' });
    res.end(typeof body === 'string' ? body : JSON.stringify(body));
  };

  function create(res, body) {
    if (createReply) return send(res, createReply.status, createReply.body);
    count += 1;
    const orderId = `tip_${count}_${Date.now().toString(36)}`;
    const order = {
      orderId,
      qrCode: `https://qr.pay.test/tip?order=${orderId}&amount=${body?.amount}`,
      amount: body?.amount,
      provider: body?.provider,
      reads: 0,
      statuses: [...statusScript],
    };
    orders.set(orderId, order);
    send(res, 201, {
      orderId,
      qrCode: order.qrCode,
      amount: order.amount,
      provider: order.provider,
      status: 'pending',
    });
  }

  function read(res, orderId) {
    const order = orders.get(orderId);
    if (!order) return send(res, 404, { error: 'order not found' });
    const status = order.statuses[Math.min(order.reads, order.statuses.length - 1)];
    order.reads += 1;
    send(res, 200, { orderId, status });
  }

  const server = createServer(async (req, res) => {
    clearTimeout(idleTimer);
    idleTimer = setTimeout(() => close(), idleMs).unref();
    const url = new URL(req.url ?? '/', 'http://127.0.0.1');
    const allowed = cors(req, res);
    if (req.method === 'OPTIONS') {
      if (allowed) {
        res.setHeader('Access-Control-Allow-Methods', 'GET, POST, OPTIONS');
        res.setHeader(
          'Access-Control-Allow-Headers',
          req.headers['access-control-request-headers'] ?? '',
        );
        res.setHeader('Access-Control-Max-Age', '0');
      }
      res.writeHead(allowed ? 204 : 403).end();
      return;
    }
    let text = '';
    try {
      text = await readBody(req, 64 * 1024);
    } catch {
      res.writeHead(413).end();
      return;
    }
    const body = parseJson(text);
    requests.push({
      method: req.method,
      path: url.pathname,
      headers: { ...req.headers },
      body: body ?? text,
      at: Date.now(),
    });
    if (req.method === 'POST' && url.pathname === ORDERS_PATH) return create(res, body);
    if (req.method === 'GET' && url.pathname.startsWith(`${ORDERS_PATH}/`)) {
      return read(res, url.pathname.slice(ORDERS_PATH.length + 1));
    }
    send(res, 404, { error: 'not found' });
  });

  await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
  const { port } = server.address();
  server.unref();
  const lifetime = setTimeout(() => close(), lifetimeMs).unref();
  idleTimer = setTimeout(() => close(), idleMs).unref();

  let closed = null;
  function close() {
    if (closed) return closed;
    clearTimeout(idleTimer);
    clearTimeout(lifetime);
    closed = new Promise((ok) => server.close(() => ok()));
    server.closeAllConnections?.();
    return closed;
  }

  return {
    origin: `http://127.0.0.1:${port}`,
    port,
    /** Every request received so far, oldest first. */
    requests,
    /** The orders created so far, by id. */
    orders,
    /** Answers every create with `status` and `body` (null: create orders again). */
    failCreate: (status, body) => {
      createReply = status === null ? null : { status, body };
    },
    /** The statuses that the reads of orders created from now on answer in turn. */
    setStatuses: (list) => {
      statusScript = list;
    },
    clear: () => {
      requests.length = 0;
      createReply = null;
      statusScript = statuses;
    },
    allowOrigin: (origin) => allowOrigins.push(origin),
    isListening: () => server.listening,
    close,
  };
}

// Run on its own (the desktop checks): prints {"origin": …} on one line, appends every request
// it receives to the file given with --log as one JSON line, and stops by itself after
// --idle-ms without a request. Options: --log FILE  --idle-ms N  --statuses pending,paid
if (process.argv[1] && import.meta.url === new URL(`file://${process.argv[1]}`).href) {
  const { appendFileSync } = await import('node:fs');
  const args = process.argv.slice(2);
  const option = (name) => {
    const at = args.indexOf(name);
    return at >= 0 && at + 1 < args.length ? args[at + 1] : undefined;
  };
  const log = option('--log');
  const fake = await startFakePaymentService({
    idleMs: Number(option('--idle-ms') ?? 120_000),
    statuses: (option('--statuses') ?? 'pending,paid').split(','),
  });
  if (log) {
    const push = fake.requests.push.bind(fake.requests);
    fake.requests.push = (...items) => {
      for (const item of items) appendFileSync(log, `${JSON.stringify(item)}\n`);
      return push(...items);
    };
  }
  process.stdout.write(`${JSON.stringify({ origin: fake.origin })}\n`);
  const keepAlive = setInterval(() => undefined, 1000);
  await new Promise((ok) => {
    const poll = setInterval(() => {
      if (!fake.isListening()) {
        clearInterval(poll);
        ok();
      }
    }, 200);
  });
  clearInterval(keepAlive);
}
