// iKhokha's payment-link API and payment page, played on 127.0.0.1 for the whole run: the service
// makes its links here (VESSRA_IKHOKHA_API_BASE), the payer's "Pay" marks the link paid and sends
// the service a callback signed as iKhokha signs them (HMAC-SHA256 over path and body with the
// application secret), then returns the browser to the link's success page.
import crypto from 'node:crypto';
import http from 'node:http';

/** The application id and secret a gateway under test is given. */
export const IKHOKHA_APP_ID = 'IKE2EAPP0001';
export const IKHOKHA_APP_SECRET = 'e2e-ikhokha-application-secret';

const sign = (text: string) => crypto.createHmac('sha256', IKHOKHA_APP_SECRET).update(text).digest('hex');

interface Paylink {
  id: string;
  amount: number;
  currency: string;
  externalTransactionID: string;
  urls: { callbackUrl: string; successPageUrl: string };
  status: 'PENDING' | 'PAID';
}

function readBody(req: http.IncomingMessage): Promise<string> {
  return new Promise((resolve) => {
    let body = '';
    req.on('data', (chunk) => (body += chunk));
    req.on('end', () => resolve(body));
  });
}

/** Starts the stand-in. Callbacks go to the address the link names, on `serviceBase`'s host. */
export function startIkhokhaStandIn(port: number, serviceBase: string): Promise<http.Server> {
  const links = new Map<string, Paylink>();
  const json = (res: http.ServerResponse, status: number, value: unknown) => {
    res.writeHead(status, { 'Content-Type': 'application/json' });
    res.end(JSON.stringify(value));
  };
  const server = http.createServer(async (req, res) => {
    const url = new URL(req.url ?? '/', `http://127.0.0.1:${port}`);
    const body = await readBody(req);
    const statusMatch = url.pathname.match(/^\/public-api\/v1\/api\/getStatus\/([\w-]+)$/);
    const pageMatch = url.pathname.match(/^\/pay\/([\w-]+)(\/go)?$/);
    const signedWell = req.headers['ik-appid'] === IKHOKHA_APP_ID && req.headers['ik-sign'] === sign(url.pathname + body);
    if (req.method === 'POST' && url.pathname === '/public-api/v1/api/payment') {
      if (!signedWell) return json(res, 401, { responseCode: '10', message: 'Invalid signature' });
      const request = JSON.parse(body) as Omit<Paylink, 'id' | 'status'>;
      const id = `PL${crypto.randomBytes(5).toString('hex')}`;
      links.set(id, { ...request, id, status: 'PENDING' });
      return json(res, 200, { responseCode: '00', paylinkUrl: `http://127.0.0.1:${port}/pay/${id}`, paylinkID: id });
    }
    if (req.method === 'GET' && statusMatch) {
      const link = links.get(statusMatch[1]);
      if (!signedWell || !link) return json(res, 404, { message: 'Not found' });
      return json(res, 200, { status: link.status, amount: link.amount, currency: link.currency });
    }
    const link = pageMatch ? links.get(pageMatch[1]) : undefined;
    if (link && req.method === 'GET' && !pageMatch?.[2]) {
      res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
      return res.end(
        `<!doctype html><html lang="en"><head><title>iKhokha Pay</title></head><body><main><h1>iKhokha Pay</h1>` +
          `<p>Amount: ${(link.amount / 100).toFixed(2)} ${link.currency}</p>` +
          `<form method="POST" action="/pay/${link.id}/go"><button type="submit">Pay</button></form></main></body></html>`,
      );
    }
    if (link && req.method === 'POST' && pageMatch?.[2]) {
      link.status = 'PAID';
      const callback = new URL(link.urls.callbackUrl);
      const notice = JSON.stringify({ paylinkID: link.id, status: 'SUCCESS', externalTransactionID: link.externalTransactionID, responseCode: '00' });
      await fetch(`${serviceBase}${callback.pathname}`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json', 'ik-appid': IKHOKHA_APP_ID, 'ik-sign': sign(callback.pathname + notice) },
        body: notice,
      });
      res.writeHead(303, { Location: link.urls.successPageUrl });
      return res.end();
    }
    json(res, 404, { message: 'Not found' });
  });
  return new Promise((resolve) => server.listen(port, '127.0.0.1', () => resolve(server)));
}
