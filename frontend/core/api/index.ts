/**
 * The shared API client. Each resource family lives in its own module as a factory over the one
 * pipeline (`HttpClient`); add a family by writing `fooApi(http)` and listing it below.
 */
import { API_BASE_URL } from '@/core/config';
import { affiliateApi } from './affiliates';
import { authApi } from './auth';
import { catalogueApi } from './catalogue';
import { clientApi } from './clients';
import { documentApi } from './documents';
import {
  HttpClient,
  buildPublicAssetUrl,
  payloadField,
  setPermissionDeniedHandler,
  setUnauthorizedHandler,
} from './http';
import { portfolioAdminApi } from './portfolioAdmin';
import { portfolioApi } from './portfolios';
import { profileApi } from './profile';
import { taxRateApi } from './taxRates';

export function createApiClient(baseUrl: string) {
  const http = new HttpClient(baseUrl);
  return Object.assign(
    http,
    {
      setUnauthorizedHandler,
      setPermissionDeniedHandler,
      payloadField,
      publicAssetUrl: (path: string | null | undefined) => buildPublicAssetUrl(baseUrl, path),
    },
    authApi(http),
    profileApi(http),
    portfolioApi(http),
    portfolioAdminApi(http),
    clientApi(http),
    taxRateApi(http),
    catalogueApi(http),
    documentApi(http),
    affiliateApi(http),
  );
}

export type ApiClient = ReturnType<typeof createApiClient>;

/** The one instance for the whole front end. */
export const apiClient: ApiClient = createApiClient(API_BASE_URL);

/** An uploaded file's address under the service's public file base. */
export const publicAssetUrl = (path: string | null | undefined) => buildPublicAssetUrl(API_BASE_URL, path);

export {
  ApiError,
  HttpClient,
  errorMessage,
  payloadField,
  seg,
  setPermissionDeniedHandler,
  setUnauthorizedHandler,
  withQuery,
  type ApiReply,
  type PermissionRefusal,
  type RequestOptions,
} from './http';
