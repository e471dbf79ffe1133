// Yoco's checkout API and payment page, played on 127.0.0.1 for the whole run: the service makes
// its checkouts here (VESSRA_YOCO_API_BASE), the payer's "Pay" marks the checkout completed and
// sends the service a webhook signed as Yoco signs them, then returns the browser to the
// checkout's success address. A completed checkout can be refunded through its API.
import crypto from 'node:crypto';
import http from 'node:http';

/** The webhook secret the stand-in signs with; a Yoco gateway under test is given it. */
export const YOCO_WEBHOOK_SECRET = `whsec_${Buffer.from('vessra-e2e-yoco-webhook-secret!!').toString('base64')}`;

interface Checkout {
  id: string;
  amount: number;
  currency: string;
  successUrl: string;
  status: 'created' | 'completed';
  refunded?: boolean;
}

function readBody(req: http.IncomingMessage): Promise<string> {
  return new Promise((resolve) => {
    let body = '';
    req.on('data', (chunk) => (body += chunk));
    req.on('end', () => resolve(body));
  });
}

function sign(id: string, stamp: string, body: string): string {
  const key = Buffer.from(YOCO_WEBHOOK_SECRET.slice('whsec_'.length), 'base64');
  return `v1,${crypto.createHmac('sha256', key).update(`${id}.${stamp}.${body}`).digest('base64')}`;
}

/** Starts the stand-in; `webhookUrl` is where the service takes Yoco's webhooks. */
export function startYocoStandIn(port: number, webhookUrl: string): Promise<http.Server> {
  const checkouts = new Map<string, Checkout>();
  const json = (res: http.ServerResponse, status: number, value: unknown) => {
    res.writeHead(status, { 'Content-Type': 'application/json' });
    res.end(JSON.stringify(value));
  };
  const server = http.createServer(async (req, res) => {
    const url = new URL(req.url ?? '/', `http://127.0.0.1:${port}`);
    const body = await readBody(req);
    const apiMatch = url.pathname.match(/^\/api\/checkouts\/([\w-]+)$/);
    const refundMatch = url.pathname.match(/^\/api\/checkouts\/([\w-]+)\/refund$/);
    // A refund of a completed checkout, once; asked again it answers as Yoco does for a done refund.
    if (req.method === 'POST' && refundMatch) {
      if (!String(req.headers.authorization ?? '').startsWith('Bearer sk_')) return json(res, 401, { message: 'Unauthorized' });
      const refunded = checkouts.get(refundMatch[1]);
      if (!refunded || refunded.status !== 'completed') return json(res, 409, { message: 'Not refundable' });
      refunded.refunded = true;
      return json(res, 200, { id: `rf_${refunded.id}`, status: 'succeeded', amount: refunded.amount });
    }
    const pageMatch = url.pathname.match(/^\/checkout\/([\w-]+)(\/pay)?$/);
    if (req.method === 'POST' && url.pathname === '/api/checkouts') {
      if (!String(req.headers.authorization ?? '').startsWith('Bearer sk_')) return json(res, 401, { message: 'Unauthorized' });
      const request = JSON.parse(body) as { amount: number; currency: string; successUrl: string };
      const id = `ch_${crypto.randomBytes(6).toString('hex')}`;
      checkouts.set(id, { id, amount: request.amount, currency: request.currency, successUrl: request.successUrl, status: 'created' });
      return json(res, 200, { id, redirectUrl: `http://127.0.0.1:${port}/checkout/${id}`, status: 'created' });
    }
    if (req.method === 'GET' && apiMatch && !String(req.headers.authorization ?? '').startsWith('Bearer sk_')) {
      return json(res, 401, { message: 'Unauthorized' });
    }
    if (req.method === 'GET' && apiMatch) {
      const checkout = checkouts.get(apiMatch[1]);
      return checkout ? json(res, 200, checkout) : json(res, 404, { message: 'Not found' });
    }
    const checkout = pageMatch ? checkouts.get(pageMatch[1]) : undefined;
    if (checkout && req.method === 'GET' && !pageMatch?.[2]) {
      res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
      return res.end(
        `<!doctype html><html lang="en"><head><title>Yoco Checkout</title></head><body><main><h1>Yoco Checkout</h1>` +
          `<p>Amount: ${(checkout.amount / 100).toFixed(2)} ${checkout.currency}</p>` +
          `<form method="POST" action="/checkout/${checkout.id}/pay"><button type="submit">Pay</button></form></main></body></html>`,
      );
    }
    if (checkout && req.method === 'POST' && pageMatch?.[2]) {
      checkout.status = 'completed';
      const event = JSON.stringify({
        id: `evt_${crypto.randomBytes(4).toString('hex')}`,
        type: 'payment.succeeded',
        payload: { id: `p_${crypto.randomBytes(4).toString('hex')}`, amount: checkout.amount, currency: checkout.currency, status: 'succeeded', metadata: { checkoutId: checkout.id } },
      });
      const id = `msg_${crypto.randomBytes(4).toString('hex')}`;
      const stamp = String(Math.floor(Date.now() / 1000));
      await fetch(webhookUrl, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json', 'webhook-id': id, 'webhook-timestamp': stamp, 'webhook-signature': sign(id, stamp, event) },
        body: event,
      });
      res.writeHead(303, { Location: checkout.successUrl });
      return res.end();
    }
    json(res, 404, { message: 'Not found' });
  });
  return new Promise((resolve) => server.listen(port, '127.0.0.1', () => resolve(server)));
}
