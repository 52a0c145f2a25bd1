// A fake tip-payment service for the browser and desktop suites. It listens on 127.0.0.1 (a
// free port), records every request, and stops by itself after `idleMs` without requests (and
// after `lifetimeMs` in any case). It speaks:
//   POST /api/payments/orders        creates an order ({orderId, qrCode, amount, provider})
//   GET  /api/payments/orders/{id}   reads an order ({orderId, status})
// Each read answers the next status of the order's script (the last one repeats). Cross-origin
// requests get CORS headers only for origins in `allowOrigins`, as a real service would.
import {
  answerCors,
  readRequest,
  runAlone,
  requestLog,
  startLoopbackFake,
} from './loopbackFake.mjs';

const ORDERS_PATH = '/api/payments/orders';

export async function startFakePaymentService({
  allowOrigins = [],
  statuses = ['pending', 'paid'],
  idleMs = 120_000,
  lifetimeMs = 600_000,
} = {}) {
  const log = requestLog();
  const orders = new Map();
  let createReply = null;
  let statusScript = statuses;
  let count = 0;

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

  const handle = async (req, res) => {
    const url = new URL(req.url ?? '/', 'http://127.0.0.1');
    if (answerCors(req, res, allowOrigins)) return;
    const incoming = await readRequest(req, res, 64 * 1024);
    if (!incoming) return;
    const { text, body } = incoming;
    log.recordRequest(req, url, { body: body ?? text });
    if (req.method === 'POST' && url.pathname === ORDERS_PATH) return create(res, body);
    if (req.method === 'GET' && url.pathname.startsWith(`${ORDERS_PATH}/`)) {
      return read(res, url.pathname.slice(ORDERS_PATH.length + 1));
    }
    send(res, 404, { error: 'not found' });
  };

  const fake = await startLoopbackFake(handle, { idleMs, lifetimeMs });

  return {
    ...fake,
    /** Every request received so far, oldest first. */
    requests: log.entries,
    log,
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
      log.clear();
      createReply = null;
      statusScript = statuses;
    },
    allowOrigin: (origin) => allowOrigins.push(origin),
  };
}

// Run on its own (the desktop checks): prints {"origin": …} on one line. Options:
//   --log FILE  --idle-ms N  --statuses pending,paid
await runAlone(import.meta.url, ({ option, idleMs }) =>
  startFakePaymentService({
    idleMs,
    statuses: (option('--statuses') ?? 'pending,paid').split(','),
  }),
);
