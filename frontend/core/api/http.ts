/**
 * The one request pipeline every service operation goes through: stored token, permission
 * refusal reports, diagnostics of the last failure, one token renewal on 401, errors with the
 * reply's text as message. Resource modules (auth.ts, profile.ts ...) build paths and bodies on it.
 */
import {
  findStoredRefreshToken,
  getStoredAuthHeader,
  removeLocal,
  storeTokenSet,
  writeLocalJson,
  type TokenSet,
} from '@/core/auth/storage';
import { isObject, type Json } from '@/core/lib/reply';

/** A service reply; views read it tolerantly (see core/lib/reply.ts). */
// eslint-disable-next-line @typescript-eslint/no-explicit-any
export type ApiReply = { success?: boolean; message?: any; data?: any; errors?: any; [key: string]: any };

export interface RequestOptions {
  method?: string;
  /** JSON text or a multipart form. */
  body?: string | FormData | null;
  headers?: Record<string, string>;
  /** Set on the one repeat after a token renewal. */
  retried?: boolean;
  /** A 401 is an ordinary failure here: no renewal, no sign-out (the renewal call itself). */
  noRenewal?: boolean;
  signal?: AbortSignal;
}

export interface PermissionRefusal {
  message: unknown;
  errors: unknown;
  status: number;
  endpoint: string;
  url: string;
}

/** A failed reply: the message is the reply's text (callers parse it for field errors). */
export class ApiError extends Error {
  constructor(
    message: string,
    readonly status: number,
    readonly body: string = '',
  ) {
    super(message);
    this.name = 'Error'; // diagnostics show "Error: {message}"
  }
}

let unauthorizedHandler: (() => void) | null = null;
let permissionDeniedHandler: ((refusal: PermissionRefusal) => void) | null = null;

/** Called when the session must end (a failed renewal). */
export function setUnauthorizedHandler(handler: (() => void) | null): void {
  unauthorizedHandler = handler;
}

/** Called for every permission refusal; the frame shows it as a toast. */
export function setPermissionDeniedHandler(handler: ((refusal: PermissionRefusal) => void) | null): void {
  permissionDeniedHandler = handler;
}

type QueryValue = string | number | boolean | null | undefined;

/** Appends the query values that are set, URL-encoded, after "?" or "&". */
export function withQuery(path: string, query: Record<string, QueryValue>): string {
  const params = new URLSearchParams();
  for (const [key, value] of Object.entries(query)) {
    if (value === undefined || value === null || value === '') continue;
    params.append(key, String(value));
  }
  const text = params.toString();
  if (!text) return path;
  return `${path}${path.includes('?') ? '&' : '?'}${text}`;
}

/** Encodes one path segment (ids may come from the address bar). */
export const seg = (value: string | number) => encodeURIComponent(String(value));

function isPermissionReply(reply: unknown): boolean {
  if (!isObject(reply)) return false;
  const errorMessage = isObject(reply.error) ? reply.error.message : undefined;
  const text = errorMessage ?? reply.message;
  if (text !== undefined && text !== null && String(text).toLowerCase().includes('insufficient permissions')) return true;
  return isObject(reply.errors) && reply.errors.required_permissions !== undefined && reply.errors.required_permissions !== null;
}

function withoutAuthorization(headers: Record<string, string>): Record<string, string> {
  return Object.fromEntries(Object.entries(headers).filter(([name]) => name.toLowerCase() !== 'authorization'));
}

/** The token set inside a renewal reply. */
function renewedTokenSet(reply: Json): Json | undefined {
  const message = reply.message;
  if (isObject(message) && message.access_token) return message;
  if (reply.tokens !== undefined && reply.tokens !== null) return isObject(reply.tokens) ? reply.tokens : undefined;
  if (isObject(message) && message.tokens !== undefined && message.tokens !== null) {
    return isObject(message.tokens) ? message.tokens : undefined;
  }
  return isObject(message) ? message : undefined;
}

export class HttpClient {
  constructor(private readonly baseUrl: string) {}

  getBaseUrl = (): string => this.baseUrl;

  getAuthHeaders = (): Record<string, string> => {
    const value = getStoredAuthHeader();
    return value ? { Authorization: value } : {};
  };

  request = async <T = ApiReply>(path: string, options: RequestOptions = {}): Promise<T> => {
    const url = this.baseUrl + path;
    const method = options.method ?? 'GET';
    const isForm = typeof FormData !== 'undefined' && options.body instanceof FormData;
    const headers: Record<string, string> = { ...this.getAuthHeaders(), Accept: 'application/json' };
    // For a multipart form the transport sets the type with its boundary.
    if (options.body !== undefined && options.body !== null && !isForm) headers['Content-Type'] = 'application/json';
    Object.assign(headers, options.headers);
    const diagnosticOptions = { headers: withoutAuthorization(headers), method };

    try {
      const response = await fetch(url, { method, headers, body: options.body ?? undefined, signal: options.signal });
      if (response.ok) {
        const text = await response.text();
        // An empty success (204 after a delete) is a success, not a parse failure.
        const reply: unknown = text.trim() === '' ? {} : JSON.parse(text);
        if (isObject(reply) && reply.success === false && isPermissionReply(reply)) {
          this.reportRefusal(reply, 200, path, url);
        }
        return reply as T;
      }

      const status = response.status;
      const text = await response.text().catch(() => '');
      let parsed: unknown;
      try {
        parsed = JSON.parse(text === '' ? '{}' : text);
      } catch {
        parsed = undefined;
      }
      if (status === 403 || isPermissionReply(parsed)) {
        // A plain-text 403 (from a proxy, say) is still a refusal the user must see.
        this.reportRefusal(parsed === undefined ? { message: text } : parsed, status, path, url);
      }
      writeLocalJson('lastApiError', {
        url,
        endpoint: path,
        status,
        statusText: response.statusText,
        body: text,
        options: diagnosticOptions,
      });
      if (status === 401 && !options.noRenewal) {
        return await this.renewAndRetry<T>(path, options, headers.Authorization);
      }
      throw new ApiError(text || `HTTP error! status: ${status}`, status, text);
    } catch (error) {
      writeLocalJson('lastApiNetworkError', { url, endpoint: path, options: diagnosticOptions, error: String(error) });
      console.error('API request failed:', error);
      throw error;
    }
  };

  private reportRefusal(reply: unknown, status: number, endpoint: string, url: string): void {
    if (!permissionDeniedHandler) return;
    const body = isObject(reply) ? reply : {};
    const message = body.message !== undefined && body.message !== null ? body.message : reply;
    try {
      permissionDeniedHandler({ message, errors: body.errors, status, endpoint, url });
    } catch (error) {
      console.error('Permission handler failed:', error);
    }
  }

  /**
   * One renewal at a time: requests that fail together share it. The service rotates refresh
   * tokens, so a second renewal with the same (already used) refresh token would be refused and
   * sign the user out in the middle of a working session.
   */
  private renewal: Promise<TokenSet | undefined> | null = null;

  private async renewAndRetry<T>(path: string, options: RequestOptions, sentAuthorization?: string): Promise<T> {
    if (!options.retried) {
      const stored = getStoredAuthHeader();
      // Another request renewed while this one was under way: just repeat with the new token.
      const renewed =
        stored && stored !== sentAuthorization
          ? true
          : await (this.renewal ??= this.renewTokens().finally(() => {
              this.renewal = null;
            }));
      if (renewed) return this.request<T>(path, { ...options, retried: true });
    }
    for (const key of ['user', 'portfolio', 'tokens']) removeLocal(key);
    try {
      unauthorizedHandler?.();
    } catch (error) {
      console.error('Unauthorized handler failed:', error);
    }
    throw new ApiError('Authentication failed. Please log in again. (401)', 401);
  }

  /** Sends the stored refresh token; stores and returns the new set, or undefined. */
  private async renewTokens(): Promise<TokenSet | undefined> {
    try {
      const refreshToken = findStoredRefreshToken();
      if (!refreshToken) return undefined;
      const response = await fetch(`${this.baseUrl}/auth/refresh`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ refresh_token: refreshToken }),
      });
      if (!response.ok) return undefined;
      const reply: unknown = await response.json();
      const set = isObject(reply) && reply.success === true ? renewedTokenSet(reply) : undefined;
      if (!set || typeof set.access_token !== 'string' || !set.access_token) return undefined;
      const renewed: TokenSet = { ...set, access_token: set.access_token, token_type: (set.token_type as string) || 'Bearer' };
      storeTokenSet(renewed);
      return renewed;
    } catch (error) {
      console.error('Token refresh failed', error);
      return undefined;
    }
  }

  // Generic forms: each resolves to { data: parsed reply }.
  get = async (path: string) => ({ data: await this.request(path) });
  post = async (path: string, body: unknown = {}) => ({ data: await this.sendJson('POST', path, body) });
  put = async (path: string, body: unknown = {}) => ({ data: await this.sendJson('PUT', path, body) });
  patch = async (path: string, body: unknown = {}) => ({ data: await this.sendJson('PATCH', path, body) });
  delete = async (path: string) => ({ data: await this.request(path, { method: 'DELETE' }) });

  /** A JSON body through the pipeline; the operations of the resource modules use this. */
  sendJson = <T = ApiReply>(method: string, path: string, body: unknown = {}): Promise<T> =>
    this.request<T>(path, { method, body: JSON.stringify(body ?? {}) });

  /** A multipart form through the pipeline. */
  sendForm = <T = ApiReply>(method: string, path: string, form: FormData): Promise<T> =>
    this.request<T>(path, { method, body: form });

  /**
   * A document fetched directly (no renewal, no handlers, no diagnostics), as binary data.
   * `documentName` goes into the error: "Failed to download {documentName} PDF (status N)".
   */
  fetchPdf = async (path: string, documentName: string, inline = false): Promise<Blob> => {
    const url = this.baseUrl + (inline ? withQuery(path, { inline: 1 }) : path);
    const response = await fetch(url, { headers: { ...this.getAuthHeaders(), Accept: 'application/pdf' } });
    if (!response.ok) {
      const text = await response.text().catch(() => '');
      throw new ApiError(text || `Failed to download ${documentName} PDF (status ${response.status})`, response.status, text);
    }
    return response.blob();
  };
}

/**
 * A readable text for a failure: the reply's own message when the error carries the reply's
 * JSON (or when given an unsuccessful reply), else the error's message, else `fallback`.
 */
export function errorMessage(error: unknown, fallback: string): string {
  // An unsuccessful reply (success false) passed as it is: its own message.
  if (!(error instanceof Error) && isObject(error)) {
    const inner = isObject(error.error) ? error.error.message : undefined;
    const message = typeof error.message === 'string' && error.message.trim() ? error.message : inner;
    return typeof message === 'string' && message.trim() ? message : fallback;
  }
  const text = error instanceof Error ? error.message : typeof error === 'string' ? error : '';
  const trimmed = text.trim();
  if (trimmed.startsWith('{')) {
    try {
      const reply: unknown = JSON.parse(trimmed);
      if (isObject(reply)) {
        const inner = isObject(reply.error) ? reply.error.message : undefined;
        const message = typeof reply.message === 'string' && reply.message ? reply.message : inner;
        if (typeof message === 'string' && message) return message;
      }
      return fallback;
    } catch {
      /* not JSON after all: use the text */
    }
  }
  return trimmed && trimmed !== '[object Object]' ? text : fallback;
}

/** One payload field: from `message` when that is an object, else from `data`. */
export function payloadField(reply: unknown, key: string): unknown {
  if (!isObject(reply)) return undefined;
  if (isObject(reply.message)) return reply.message[key];
  if (isObject(reply.data)) return reply.data[key];
  return undefined;
}

/** An uploaded file's address under the service's public file base; absolute addresses pass. */
export function buildPublicAssetUrl(baseUrl: string, path: string | null | undefined): string | undefined {
  if (!path) return undefined;
  if (/^https?:\/\//i.test(path)) return path;
  try {
    const publicBase = baseUrl.replace(/\/business-api$/, '/business-api/public');
    return publicBase + path;
  } catch {
    return path;
  }
}
