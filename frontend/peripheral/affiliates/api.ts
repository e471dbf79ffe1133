// The signed-in user's referral programme: figures, links, earnings and payouts.
import { http, withQuery } from '@/core/api';

export interface PayoutRequest {
  amount_cents: number;
  method: string;
  destination?: string;
}

export const affiliatesApi = {
  getAffiliateStats: () => http.request('/affiliates/stats'),
  listAffiliateLinks: () => http.request('/affiliates/links'),
  getAffiliateBalance: () => http.request('/affiliates/balance'),
  listAffiliateEarnings: (limit = 100, offset = 0) => http.request(withQuery('/affiliates/earnings', { limit, offset })),
  listAffiliatePayouts: () => http.request('/affiliates/payouts'),
  createAffiliateLink: () => http.sendJson('POST', '/affiliates/links', {}),
  requestAffiliatePayout: ({ amount_cents, method, destination }: PayoutRequest) =>
    http.sendJson(
      'POST',
      '/affiliates/payouts/request',
      destination ? { amount_cents, method, destination } : { amount_cents, method },
    ),
};
