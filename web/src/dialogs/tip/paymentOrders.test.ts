import { describe, expect, it } from 'vitest';
import { createPaymentOrders, type PaymentDeps } from './paymentOrders';

const BASE = 'https://pay.example.test';

function orders(
  desktop: boolean,
  reply: { status: number; body: string } = { status: 200, body: '{}' },
) {
  const fetched: { url: string; init?: RequestInit }[] = [];
  const invoked: { cmd: string; args: Record<string, unknown> }[] = [];
  const deps: PaymentDeps = {
    desktop: () => desktop,
    invoke: async (cmd, args) => {
      invoked.push({ cmd, args });
      return { orderId: 'o1' };
    },
    fetch: async (url, init) => {
      fetched.push({ url, init });
      return new Response(reply.body, { status: reply.status });
    },
    baseUrl: BASE,
  };
  return { api: createPaymentOrders(deps), fetched, invoked };
}

describe('payment orders in desktop mode', () => {
  it('goes through the payment commands with the build-time base', async () => {
    const { api, invoked, fetched } = orders(true);
    await api.create('alipay', '10.00');
    await api.read('o/../1');
    expect(invoked).toEqual([
      { cmd: 'payment_create_order', args: { baseUrl: BASE, provider: 'alipay', amount: '10.00' } },
      { cmd: 'payment_get_order', args: { baseUrl: BASE, orderId: 'o/../1' } },
    ]);
    expect(fetched).toEqual([]);
  });
});

describe('payment orders in browser mode', () => {
  it('posts the provider and amount as JSON and answers the reply', async () => {
    const { api, fetched } = orders(false, { status: 201, body: '{"orderId":"o1","qrCode":"q"}' });
    expect(await api.create('alipay', '0.01')).toEqual({ orderId: 'o1', qrCode: 'q' });
    expect(fetched[0].url).toBe(`${BASE}/api/payments/orders`);
    expect(fetched[0].init).toMatchObject({
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
    });
    expect(JSON.parse(String(fetched[0].init?.body))).toEqual({
      provider: 'alipay',
      amount: '0.01',
    });
  });

  it.each([
    [500, '{"error":"X"}', 'X'],
    [400, '{"error":""}', 'Failed to create payment order'],
    [502, '{"message":"down"}', 'Failed to create payment order'],
    [500, 'null', 'Failed to create payment order'],
  ])('a %s reply %s fails with "%s"', async (status, body, message) => {
    const { api } = orders(false, { status, body });
    await expect(api.create('alipay', '10.00')).rejects.toThrow(new Error(message));
  });

  it("fails with the reader's text for a reply that is not JSON", async () => {
    const { api } = orders(false, { status: 200, body: '<html>' });
    await expect(api.create('alipay', '10.00')).rejects.toThrow(SyntaxError);
  });

  it('reads an order by its id, unencoded', async () => {
    const { api, fetched } = orders(false, { status: 200, body: '{"status":"paid"}' });
    expect(await api.read('Ab_9-z')).toEqual({ status: 'paid' });
    expect(fetched[0].url).toBe(`${BASE}/api/payments/orders/Ab_9-z`);
    expect(fetched[0].init).toBeUndefined();
  });

  it('fails a read with the status number', async () => {
    const { api } = orders(false, { status: 404, body: '{"error":"gone"}' });
    await expect(api.read('o1')).rejects.toThrow(new Error('Payment service HTTP 404'));
  });

  it.each(['', '../admin', 'o1?x=1', 'a b', 'x'.repeat(129), '订单'])(
    'puts no id of another form into the address: %j',
    async (orderId) => {
      const { api, fetched } = orders(false);
      await expect(api.read(orderId)).rejects.toThrow('支付订单号格式无效');
      expect(fetched).toEqual([]);
    },
  );
});
