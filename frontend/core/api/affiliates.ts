import { seg, type HttpClient } from './http';

/** The referral programme. */
export function affiliateApi(http: HttpClient) {
  return {
    /** Reports a referral link click; callers ignore the answer. */
    logAffiliateClick: (code: string) => http.request(`/aff/${seg(code)}`),
  };
}
