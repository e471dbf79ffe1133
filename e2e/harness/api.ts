// Talks to the service directly, for test set-up only (the tests themselves go through the UI).

export interface TestUser {
  firstName: string;
  lastName: string;
  email: string;
  password: string;
  companyName: string;
}

let counter = 0;
export function newUser(label = 'user'): TestUser {
  counter += 1;
  const unique = `${Date.now().toString(36)}${process.pid.toString(36)}${counter}`;
  return {
    firstName: 'Thandi',
    lastName: `Tester${counter}`,
    email: `e2e-${label}-${unique}@example.test`,
    password: 'Start#Pass1',
    companyName: `Acme ${label} ${unique}`,
  };
}

export interface Envelope {
  success?: boolean;
  message?: unknown;
  data?: unknown;
  errors?: unknown;
  [key: string]: unknown;
}

export class ServiceApi {
  constructor(readonly baseUrl: string) {}

  get apiBase(): string {
    return `${this.baseUrl}/business-api`;
  }

  async call(method: string, path: string, body?: unknown, token?: string): Promise<{ status: number; json: Envelope }> {
    const headers: Record<string, string> = { Accept: 'application/json' };
    if (body !== undefined) headers['Content-Type'] = 'application/json';
    if (token) headers.Authorization = `Bearer ${token}`;
    const res = await fetch(`${this.apiBase}${path}`, {
      method,
      headers,
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const text = await res.text();
    let json: Envelope = {};
    try {
      json = text ? JSON.parse(text) : {};
    } catch {
      json = { raw: text };
    }
    return { status: res.status, json };
  }

  async expectOk(method: string, path: string, body?: unknown, token?: string): Promise<Envelope> {
    const { status, json } = await this.call(method, path, body, token);
    if (status < 200 || status > 299 || json.success === false) {
      throw new Error(`${method} ${path} → ${status} ${JSON.stringify(json)}`);
    }
    return json;
  }

  /** Registers a user (and the first business) and returns the sign-in payload. */
  async register(user: TestUser): Promise<SignIn> {
    const reply = await this.expectOk('POST', '/auth/register', {
      first_name: user.firstName,
      last_name: user.lastName,
      email: user.email,
      password: user.password,
      company_name: user.companyName,
      company_size: '1-10',
    });
    return signInPayload(reply);
  }

  async login(email: string, password: string): Promise<SignIn> {
    return signInPayload(await this.expectOk('POST', '/auth/login', { email, password }));
  }
}

export interface SignIn {
  user: Record<string, unknown>;
  portfolio: Record<string, unknown> & { id: number | string };
  tokens: { access_token: string; refresh_token?: string; token_type?: string };
}

function signInPayload(reply: Envelope): SignIn {
  const candidates = [reply.data, reply.message, (reply.message as Envelope | undefined)?.data, reply];
  for (const c of candidates) {
    const p = c as Partial<SignIn> | undefined;
    if (p && typeof p === 'object' && p.user && p.portfolio && p.tokens) return p as SignIn;
  }
  throw new Error(`unexpected sign-in reply: ${JSON.stringify(reply)}`);
}
