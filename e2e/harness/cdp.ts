// A small Chrome DevTools Protocol client over a hand-written WebSocket, for the desktop shell.
// Playwright's connectOverCDP cannot attach to Qt WebEngine 6.4 (its DevTools refuses
// Browser.setDownloadBehavior: "Browser context management is not supported"), and Node 20 has no
// WebSocket without a flag, so this speaks the two protocols directly. Input goes through CDP's
// Input domain: real key and mouse events inside the engine, not DOM shortcuts.
import crypto from 'node:crypto';
import http from 'node:http';
import type { Socket } from 'node:net';
import { sleep } from './process';

class WebSocketClient {
  private buffer = Buffer.alloc(0);
  private fragments: Buffer[] = [];
  onMessage: (text: string) => void = () => {};
  onClose: () => void = () => {};

  private constructor(private readonly socket: Socket) {
    socket.on('data', (chunk) => this.receive(chunk));
    socket.on('close', () => this.onClose());
    socket.on('error', () => this.onClose());
  }

  static connect(url: string, timeoutMs = 30_000): Promise<WebSocketClient> {
    const { hostname, port, pathname, search } = new URL(url);
    const key = crypto.randomBytes(16).toString('base64');
    return new Promise((resolve, reject) => {
      const req = http.request({
        host: hostname, port, path: `${pathname}${search}`, timeout: timeoutMs,
        headers: { Connection: 'Upgrade', Upgrade: 'websocket', 'Sec-WebSocket-Key': key, 'Sec-WebSocket-Version': '13' },
      });
      req.on('upgrade', (_res, socket, head) => {
        const client = new WebSocketClient(socket);
        if (head.length) client.receive(head);
        resolve(client);
      });
      req.on('response', (res) => reject(new Error(`WebSocket upgrade refused: HTTP ${res.statusCode}`)));
      req.on('timeout', () => req.destroy(new Error('WebSocket upgrade timed out')));
      req.on('error', reject);
      req.end();
    });
  }

  send(text: string): void {
    const payload = Buffer.from(text, 'utf8');
    const mask = crypto.randomBytes(4);
    let header: Buffer;
    if (payload.length < 126) {
      header = Buffer.from([0x81, 0x80 | payload.length]);
    } else if (payload.length < 65536) {
      header = Buffer.alloc(4);
      header.writeUInt8(0x81, 0);
      header.writeUInt8(0x80 | 126, 1);
      header.writeUInt16BE(payload.length, 2);
    } else {
      header = Buffer.alloc(10);
      header.writeUInt8(0x81, 0);
      header.writeUInt8(0x80 | 127, 1);
      header.writeBigUInt64BE(BigInt(payload.length), 2);
    }
    const masked = Buffer.alloc(payload.length);
    for (let i = 0; i < payload.length; i += 1) masked[i] = payload[i] ^ mask[i % 4];
    this.socket.write(Buffer.concat([header, mask, masked]));
  }

  private sendControl(opcode: number, payload: Buffer): void {
    const mask = crypto.randomBytes(4);
    const masked = Buffer.from(payload.map((b, i) => b ^ mask[i % 4]));
    this.socket.write(Buffer.concat([Buffer.from([0x80 | opcode, 0x80 | payload.length]), mask, masked]));
  }

  close(): void {
    try {
      this.sendControl(0x8, Buffer.alloc(0));
    } catch {
      /* already gone */
    }
    this.socket.end();
  }

  private receive(chunk: Buffer): void {
    this.buffer = Buffer.concat([this.buffer, chunk]);
    for (;;) {
      if (this.buffer.length < 2) return;
      const fin = (this.buffer[0] & 0x80) !== 0;
      const opcode = this.buffer[0] & 0x0f;
      const masked = (this.buffer[1] & 0x80) !== 0;
      let length = this.buffer[1] & 0x7f;
      let offset = 2;
      if (length === 126) {
        if (this.buffer.length < 4) return;
        length = this.buffer.readUInt16BE(2);
        offset = 4;
      } else if (length === 127) {
        if (this.buffer.length < 10) return;
        length = Number(this.buffer.readBigUInt64BE(2));
        offset = 10;
      }
      const maskKey = masked ? this.buffer.subarray(offset, offset + 4) : null;
      if (masked) offset += 4;
      if (this.buffer.length < offset + length) return;
      let payload = this.buffer.subarray(offset, offset + length);
      this.buffer = this.buffer.subarray(offset + length);
      if (maskKey) payload = Buffer.from(payload.map((b, i) => b ^ maskKey[i % 4]));

      if (opcode === 0x9) this.sendControl(0xa, payload);
      else if (opcode === 0x8) this.socket.end();
      else if (opcode === 0x1 || opcode === 0x0) {
        this.fragments.push(payload);
        if (fin) {
          const text = Buffer.concat(this.fragments).toString('utf8');
          this.fragments = [];
          this.onMessage(text);
        }
      }
    }
  }
}

interface Pending {
  resolve: (value: any) => void;
  reject: (error: Error) => void;
}

/** One page target: commands, script evaluation, and real typing and clicking. */
export class CdpPage {
  private nextId = 1;
  private pending = new Map<number, Pending>();
  private listeners = new Map<string, Array<(params: any) => void>>();

  private constructor(private readonly ws: WebSocketClient) {
    ws.onMessage = (text) => {
      const message = JSON.parse(text);
      if (message.method) {
        for (const listener of this.listeners.get(message.method) ?? []) listener(message.params);
        return;
      }
      const waiting = message.id !== undefined ? this.pending.get(message.id) : undefined;
      if (!waiting) return;
      this.pending.delete(message.id);
      if (message.error) waiting.reject(new Error(`${message.error.message} (${message.error.code})`));
      else waiting.resolve(message.result);
    };
    ws.onClose = () => {
      for (const waiting of this.pending.values()) waiting.reject(new Error('DevTools connection closed'));
      this.pending.clear();
    };
  }

  /** Attaches to the first page target whose address starts with the prefix. */
  static async attach(debugBase: string, urlPrefix: string, timeoutMs: number): Promise<CdpPage> {
    const deadline = Date.now() + timeoutMs;
    for (;;) {
      try {
        const targets = (await (await fetch(`${debugBase}/json/list`)).json()) as Array<Record<string, string>>;
        const target = targets.find((t) => t.type === 'page' && t.url?.startsWith(urlPrefix) && t.webSocketDebuggerUrl);
        if (target) return new CdpPage(await WebSocketClient.connect(target.webSocketDebuggerUrl));
      } catch {
        /* DevTools not ready yet */
      }
      if (Date.now() > deadline) throw new Error(`no page at ${urlPrefix} among the DevTools targets of ${debugBase}`);
      await sleep(250);
    }
  }

  /** Calls the listener with the parameters of every event of that name (after its domain is enabled). */
  on(event: string, listener: (params: any) => void): void {
    this.listeners.set(event, [...(this.listeners.get(event) ?? []), listener]);
  }

  send<T = any>(method: string, params: Record<string, unknown> = {}): Promise<T> {
    const id = this.nextId++;
    return new Promise<T>((resolve, reject) => {
      this.pending.set(id, { resolve, reject });
      this.ws.send(JSON.stringify({ id, method, params }));
    });
  }

  /** Runs an expression in the page and returns its value (promises are awaited). */
  async evaluate<T = unknown>(expression: string): Promise<T> {
    const result = await this.send('Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true });
    if (result.exceptionDetails) {
      throw new Error(`page script failed: ${result.exceptionDetails.exception?.description ?? result.exceptionDetails.text}`);
    }
    return result.result?.value as T;
  }

  /** Polls an expression until it yields a truthy value, which is returned. */
  async waitFor<T = unknown>(expression: string, what: string, timeoutMs = 30_000): Promise<T> {
    const deadline = Date.now() + timeoutMs;
    let last: unknown;
    for (;;) {
      try {
        last = await this.evaluate<T>(expression);
        if (last) return last as T;
      } catch (error) {
        last = error;
      }
      if (Date.now() > deadline) throw new Error(`timed out waiting for ${what} (last: ${String(last)})`);
      await sleep(200);
    }
  }

  /** Waits until the expression finds an element. */
  async waitForElement(elementExpression: string, what: string, timeoutMs = 30_000): Promise<void> {
    await this.waitFor(`Boolean(${elementExpression})`, what, timeoutMs);
  }

  /** Clicks the middle of the element the expression finds, with real mouse events. */
  async click(elementExpression: string, what: string): Promise<void> {
    const box = await this.waitFor<{ x: number; y: number }>(
      `(() => { const el = ${elementExpression}; if (!el || el.disabled) return null;
        el.scrollIntoView({ block: 'center' }); const r = el.getBoundingClientRect();
        return r.width && r.height ? { x: r.left + r.width / 2, y: r.top + r.height / 2 } : null; })()`,
      what,
    );
    for (const type of ['mouseMoved', 'mousePressed', 'mouseReleased']) {
      await this.send('Input.dispatchMouseEvent', { type, x: box.x, y: box.y, button: 'left', clickCount: 1 });
    }
  }

  /** Focuses a field and types the text into it as keyboard input. */
  async type(elementExpression: string, text: string, what: string): Promise<void> {
    await this.waitFor(`(() => { const el = ${elementExpression}; if (!el) return false; el.focus(); return document.activeElement === el; })()`, what);
    await this.send('Input.insertText', { text });
  }

  close(): void {
    this.ws.close();
  }
}

/** Page-side expressions for finding elements the way a person names them. */
export const find = {
  placeholder: (text: string) => `document.querySelector('input[placeholder=${JSON.stringify(text)}]')`,
  button: (text: string) =>
    `[...document.querySelectorAll('button')].find((b) => b.textContent.trim() === ${JSON.stringify(text)})`,
};
