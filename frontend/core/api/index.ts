/**
 * The one request pipeline and the session's calls. Each feature builds its own namespace over
 * `http` in its folder (sales/clients/api.ts, ...): `clientsApi.list(portfolioId)`.
 */
import { API_BASE_URL } from '@/core/config';
import { HttpClient } from './http';
import { buildLogoUrl, buildPublicAssetUrl, type LogoSource } from './publicAsset';
import { sessionApi } from './session';

export function createApiClient(baseUrl: string) {
  const http = new HttpClient(baseUrl);
  return { http, session: sessionApi(http) };
}

export type ApiClient = ReturnType<typeof createApiClient>;

const client: ApiClient = createApiClient(API_BASE_URL);

/** The one pipeline every feature's calls go through. */
export const http: HttpClient = client.http;
/** Sign-in, renewal, profile and the portfolio list. */
export const session = client.session;

/** A file the service serves publicly, under this front end's API base. */
export const publicAssetUrl = (path: unknown, version?: string | number | null) =>
  buildPublicAssetUrl(API_BASE_URL, path, version);

/** A portfolio's logo address (with its version), '' without a logo. */
export const portfolioLogoUrl = (portfolio: LogoSource | Record<string, unknown> | null | undefined) =>
  buildLogoUrl(API_BASE_URL, portfolio);

export { fieldErrors, isSuccess, rejectRefusal, requireSuccess } from './envelope';
export {
  ApiError,
  SERVICE_UNREACHABLE,
  ServiceUnreachableError,
  HttpClient,
  errorMessage,
  seg,
  setPermissionDeniedHandler,
  setUnauthorizedHandler,
  withQuery,
  type ApiReply,
  type PermissionRefusal,
  type RequestOptions,
} from './http';
export type { LogoSource } from './publicAsset';
export { isStaleVersion } from './staleVersion';
