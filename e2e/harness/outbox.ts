// Reads the e-mails the service wrote to DATA/outbox/*.eml.
import fs from 'node:fs';
import path from 'node:path';
import { sleep } from './process';

export interface Mail {
  file: string;
  headers: Record<string, string>;
  text: string;
}

function splitMessage(raw: string): { headers: Record<string, string>; body: string } {
  const normalised = raw.replace(/\r\n/g, '\n');
  const cut = normalised.indexOf('\n\n');
  const head = cut < 0 ? normalised : normalised.slice(0, cut);
  const body = cut < 0 ? '' : normalised.slice(cut + 2);
  const headers: Record<string, string> = {};
  for (const line of head.replace(/\n[ \t]+/g, ' ').split('\n')) {
    const colon = line.indexOf(':');
    if (colon > 0) headers[line.slice(0, colon).trim().toLowerCase()] = line.slice(colon + 1).trim();
  }
  return { headers, body };
}

function decodeBody(body: string, encoding: string | undefined): string {
  switch ((encoding ?? '').toLowerCase()) {
    case 'base64':
      return Buffer.from(body.replace(/\s+/g, ''), 'base64').toString('utf8');
    case 'quoted-printable':
      return Buffer.from(
        body.replace(/=\n/g, '').replace(/=([0-9A-Fa-f]{2})/g, (_m, hex) => String.fromCharCode(parseInt(hex, 16))),
        'latin1',
      ).toString('utf8');
    default:
      return body;
  }
}

/** The readable text of a message: every text part, decoded, one after the other. */
export function mailText(raw: string): { headers: Record<string, string>; text: string } {
  const { headers, body } = splitMessage(raw);
  const type = headers['content-type'] ?? 'text/plain';
  const boundary = /boundary="?([^";]+)"?/i.exec(type)?.[1];
  if (/^multipart\//i.test(type) && boundary) {
    const parts = body.split(`--${boundary}`).slice(1).filter((p) => !p.startsWith('--'));
    return { headers, text: parts.map((p) => mailText(p.replace(/^\n/, '')).text).join('\n') };
  }
  if (!/^text\//i.test(type)) return { headers, text: '' };
  return { headers, text: decodeBody(body, headers['content-transfer-encoding']) };
}

export function readOutbox(dataDir: string): Mail[] {
  const dir = path.join(dataDir, 'outbox');
  if (!fs.existsSync(dir)) return [];
  return fs
    .readdirSync(dir)
    .filter((name) => name.endsWith('.eml'))
    .map((name) => path.join(dir, name))
    .sort((a, b) => fs.statSync(a).mtimeMs - fs.statSync(b).mtimeMs)
    .map((file) => ({ file, ...mailText(fs.readFileSync(file, 'utf8')) }));
}

const SIGN_UP_CONFIRMATION = 'Confirm your Vessra e-mail address';

/**
 * Waits for the newest mail to an address (the service may write it after answering). The link
 * every sign-up mails is left out unless `containing` asks for text in it: most tests follow
 * other mail to a freshly registered user.
 */
export async function waitForMail(dataDir: string, to: string, timeoutMs = 30_000, containing?: string): Promise<Mail> {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const mails = readOutbox(dataDir).filter(
      (m) =>
        (m.headers.to ?? '').toLowerCase().includes(to.toLowerCase()) &&
        (containing === undefined ? m.headers.subject !== SIGN_UP_CONFIRMATION : m.text.includes(containing)),
    );
    if (mails.length) return mails[mails.length - 1];
    if (Date.now() > deadline) throw new Error(`no mail to ${to} in ${dataDir}/outbox within ${timeoutMs} ms`);
    await sleep(250);
  }
}

export function findLink(text: string, pathPart: string): string {
  const pattern = new RegExp(`https?://[^\\s"'<>]*${pathPart.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}[^\\s"'<>]*`);
  const match = pattern.exec(text);
  if (!match) throw new Error(`no link containing ${pathPart} in:\n${text}`);
  return match[0].replace(/&amp;/g, '&');
}
