// The log of account events: sign-ins, sign-in changes, members, roles and business settings.
import { http, requireSuccess, seg, withQuery } from '@/core/api';
import { isObject, pick, pickArray } from '@/core/lib/reply';

export interface AccountEvent {
  id: number;
  kind: string;
  record_type: string;
  record_id: string;
  user_id: number | null;
  user_name: string;
  user_email: string;
  detail: unknown;
  created_at: string;
}

export interface AccountLogQuery {
  kind?: string;
  member_id?: string;
  from?: string;
  to?: string;
  page: number;
}

export interface AccountLogPage {
  events: AccountEvent[];
  total: number;
  currentPage: number;
  totalPages: number;
}

export interface SecuritySettings {
  ownersNeedTwoFactor: boolean;
  yourTwoFactor: boolean;
}

const readSecurity = (reply: unknown): SecuritySettings => ({
  ownersNeedTwoFactor: pick(reply, 'data.security.owners_need_two_factor') === true,
  yourTwoFactor: pick(reply, 'data.security.your_two_factor') === true,
});

export const accountLogApi = {
  list: async (portfolioId: string | number, query: AccountLogQuery, signal?: AbortSignal): Promise<AccountLogPage> => {
    const params: Record<string, string | number> = { page: query.page, per_page: 25 };
    for (const key of ['kind', 'member_id', 'from', 'to'] as const) if (query[key]) params[key] = query[key];
    const reply = requireSuccess(
      await http.request(withQuery(`/portfolios/${seg(portfolioId)}/audit-log`, params), { signal }),
      'Failed to load the audit log',
    );
    const pagination = pick<Record<string, unknown>>(reply, 'data.pagination');
    return {
      events: pickArray<AccountEvent>(reply, 'data.events'),
      total: Number(pick(reply, 'data.total') ?? 0),
      currentPage: Number(isObject(pagination) ? (pagination.current_page ?? 1) : 1),
      totalPages: Number(isObject(pagination) ? (pagination.total_pages ?? 1) : 1),
    };
  },
  security: async (portfolioId: string | number, signal?: AbortSignal): Promise<SecuritySettings> =>
    readSecurity(
      requireSuccess(
        await http.request(`/portfolios/${seg(portfolioId)}/security-settings`, { signal }),
        'Failed to load the security settings',
      ),
    ),
  saveSecurity: async (portfolioId: string | number, ownersNeedTwoFactor: boolean): Promise<SecuritySettings> =>
    readSecurity(
      requireSuccess(
        await http.sendJson('PUT', `/portfolios/${seg(portfolioId)}/security-settings`, {
          owners_need_two_factor: ownersNeedTwoFactor,
        }),
        'Failed to save the security settings',
      ),
    ),
};
