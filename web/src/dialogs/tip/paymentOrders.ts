// Tip orders at the payment service: through the back end's payment commands in desktop mode,
// by the page's own requests in browser mode.
import { invokeCommand, isDesktop } from '../../bridge/commands';
import { serviceAddresses } from '../../services/serviceAddresses';
import { orderIdHasCommandForm } from './tipRules';

export const BROWSER_CREATE_FAILED = 'Failed to create payment order';
export const ORDER_ID_INVALID = '支付订单号格式无效';

export interface PaymentDeps {
  desktop: () => boolean;
  invoke: (cmd: string, args: Record<string, unknown>) => Promise<unknown>;
  fetch: (input: string, init?: RequestInit) => Promise<Response>;
  baseUrl: string;
}

export interface PaymentOrders {
  create: (provider: string, amount: string) => Promise<unknown>;
  read: (orderId: string) => Promise<unknown>;
}

export function createPaymentOrders(deps: PaymentDeps): PaymentOrders {
  const { baseUrl } = deps;
  return {
    async create(provider, amount) {
      if (deps.desktop()) return deps.invoke('payment_create_order', { baseUrl, provider, amount });
      const response = await deps.fetch(`${baseUrl}/api/payments/orders`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ provider, amount }),
      });
      const reply: unknown = await response.json();
      if (!response.ok) {
        const error =
          typeof reply === 'object' && reply !== null
            ? (reply as { error?: unknown }).error
            : undefined;
        throw new Error(typeof error === 'string' && error !== '' ? error : BROWSER_CREATE_FAILED);
      }
      return reply;
    },
    async read(orderId) {
      if (deps.desktop()) return deps.invoke('payment_get_order', { baseUrl, orderId });
      // Only an id the desktop command would take goes into the address.
      if (!orderIdHasCommandForm(orderId)) throw new Error(ORDER_ID_INVALID);
      const response = await deps.fetch(`${baseUrl}/api/payments/orders/${orderId}`);
      if (!response.ok) throw new Error(`Payment service HTTP ${response.status}`);
      return response.json();
    },
  };
}

export const paymentOrders: PaymentOrders = createPaymentOrders({
  desktop: isDesktop,
  invoke: (cmd, args) => invokeCommand(cmd, args),
  fetch: (input, init) => globalThis.fetch(input, init),
  baseUrl: serviceAddresses.paymentServiceBase,
});
