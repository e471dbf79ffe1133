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

/**
 * The service's reply envelope. `data` is what the operation returned; `errors` maps fields to
 * their messages on a refused write (422). Feature modules name `T` for their own payloads.
 */
export interface ApiReply<T = unknown> {
  success?: boolean;
  message?: unknown;
  data?: T;
  errors?: unknown;
  [key: string]: unknown;
}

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
  /** How a success is read: the JSON envelope (default) or the raw bytes (PDFs, CSV files). */
  as?: 'json' | 'blob';
}

export interface PermissionRefusal {
  message: unknown;
  errors: unknown;
  status: number;
  endpoint: string;
  url: string;
}

/** A failed reply: the message is the reply's text (callers parse it for field errors). */
export const SERVICE_UNREACHABLE = 'The Vessra service cannot be reached. Check that it is running, then try again.';

/** fetch() itself failed: nothing answered, so nothing is known about the data. */
export class ServiceUnreachableError extends Error {
  constructor(readonly cause?: unknown) {
    super(SERVICE_UNREACHABLE);
    this.name = 'ServiceUnreachableError';
  }
}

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

  request = async <T = unknown>(path: string, options?: RequestOptions): Promise<ApiReply<T>> =>
    this.send<ApiReply<T>>(path, options);

  /** A file the service generates for a signed-in user (a PDF, an export), as bytes. */
  download = async (path: string, options?: Omit<RequestOptions, 'as'>): Promise<Blob> =>
    this.send<Blob>(path, { ...options, as: 'blob' });

  private send = async <T>(path: string, options: RequestOptions = {}): Promise<T> => {
    const url = this.baseUrl + path;
    const method = options.method ?? 'GET';
    const isForm = typeof FormData !== 'undefined' && options.body instanceof FormData;
    const accept = options.as === 'blob' ? '*/*' : 'application/json';
    const headers: Record<string, string> = { ...this.getAuthHeaders(), Accept: accept };
    // For a multipart form the transport sets the type with its boundary.
    if (options.body !== undefined && options.body !== null && !isForm) headers['Content-Type'] = 'application/json';
    Object.assign(headers, options.headers);
    // An empty value removes a header (the renewal call sends no expired token).
    for (const [name, value] of Object.entries(headers)) if (value === '') delete headers[name];
    const diagnosticOptions = { headers: withoutAuthorization(headers), method };

    try {
      const response = await fetch(url, { method, headers, body: options.body ?? undefined, signal: options.signal });
      if (response.ok) {
        if (options.as === 'blob') return (await response.blob()) as T;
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
      // A network failure says so in words, not "Failed to fetch"; a cancelled request stays one.
      if (error instanceof TypeError) throw new ServiceUnreachableError(error);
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
      if (renewed) return this.send<T>(path, { ...options, retried: true });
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
      // A refused renewal must not renew itself: noRenewal makes its 401 an ordinary failure.
      const reply = await this.send<unknown>('/auth/refresh', {
        method: 'POST',
        body: JSON.stringify({ refresh_token: refreshToken }),
        headers: { Authorization: '' },
        noRenewal: true,
      });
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

  /** A JSON body through the pipeline. */
  sendJson = <T = unknown>(method: string, path: string, body: unknown = {}): Promise<ApiReply<T>> =>
    this.request<T>(path, { method, body: JSON.stringify(body ?? {}) });

  /** A multipart form through the pipeline. */
  sendForm = <T = unknown>(method: string, path: string, form: FormData): Promise<ApiReply<T>> =>
    this.request<T>(path, { method, body: form });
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
