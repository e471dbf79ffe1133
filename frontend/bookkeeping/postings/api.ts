// The business's posting settings, the catch-up of earlier documents and the control checks.
import { http, seg, withQuery } from '@/core/api';
import { replyData, type Client } from '@/core/api/contract';

type Id = string | number;

export interface PostingAccount {
  role: string;
  label: string;
  group: string;
  default_name: string;
  default_type: string;
  account_id: number | null;
  account_code: string | null;
  account_name: string | null;
}

export interface CatchUpReport {
  id?: number;
  cutover_date: string;
  posted_count: number;
  posted: { type: string; id: number; number: string; date: string; amount: string }[];
  to_reconcile: {
    type: string;
    id: number;
    number: string;
    date: string;
    amount: string;
    ledger_transaction_id?: number;
  }[];
  created_at?: string;
}

export interface IncomeByService {
  role: string;
  kind: 'service' | 'service_group';
  id: number;
  name: string;
  account_id: number | null;
}

/** A payment gateway and the clearing account its payments sit in until its payout reaches the bank. */
export interface ClearingByGateway {
  role: string;
  id: number;
  name: string;
  gateway_type: string;
  account_id: number | null;
}

export interface PostingSettings {
  income_by_service: IncomeByService[];
  clearing_by_gateway: ClearingByGateway[];
  cutover_date: string | null;
  cutover_confirmed: boolean;
  default_cutover: string;
  version: number;
  accounts: PostingAccount[];
  missing: string[];
}

export interface PostingSettingsReply {
  settings: PostingSettings;
  catchups: CatchUpReport[];
  created?: string[];
}

export interface ControlCheck {
  key: string;
  label: string;
  available: boolean;
  missing?: string[];
  account_balance?: string;
  documents_total?: string;
  difference?: string;
  balanced?: boolean;
  documents: { type: string; id: number; number: string; expected: string; posted: string; difference: string }[];
}

const books = (portfolioId: Id) => `/portfolios/${seg(portfolioId)}/bookkeeping`;

async function data<T>(reply: Promise<{ data?: unknown }>): Promise<T> {
  return (await reply).data as T;
}

export const postingsApi = {
  settings: (portfolioId: Id) => data<PostingSettingsReply>(http.request(`${books(portfolioId)}/posting-settings`)),
  save: (portfolioId: Id, body: { cutover_date?: string; version: number; accounts?: Record<string, number | null> }) =>
    data<PostingSettingsReply>(http.sendJson('PUT', `${books(portfolioId)}/posting-settings`, body)),
  createMissing: (portfolioId: Id) =>
    data<PostingSettingsReply>(http.sendJson('POST', `${books(portfolioId)}/posting-settings/create-missing`)),
  catchUp: (portfolioId: Id) =>
    data<{ catchup: CatchUpReport }>(http.sendJson('POST', `${books(portfolioId)}/posting-settings/catch-up`)),
  controlChecks: (portfolioId: Id) => data<{ checks: ControlCheck[] }>(http.request(`${books(portfolioId)}/control-checks`)),
};

export interface AuditEvent {
  id: string;
  category: string;
  record_type: string;
  record_id: string;
  action: string;
  user_id: number | null;
  user_name: string;
  before: unknown;
  after: unknown;
  created_at: string;
}

export interface AuditQuery {
  page: number;
  record_type?: string;
  record_id?: string;
  user_id?: string;
  from?: string;
  to?: string;
}

export interface AuditPage {
  events: AuditEvent[];
  total: number;
  pagination: { current_page: number; total_pages: number; total: number };
}

export const auditApi = {
  list: (portfolioId: Id, query: AuditQuery) =>
    data<AuditPage>(http.request(withQuery(`${books(portfolioId)}/audit-events`, { per_page: 25, ...query }))),
};

export interface OpeningReceivableBody {
  client_id: number;
  invoice_number: string;
  date: string;
  amount: string;
}

export const openingApi = {
  clients: async (portfolioId: Id): Promise<Client[]> =>
    (await replyData('listClients', http.request(`/portfolios/${seg(portfolioId)}/clients`), 'Failed to load clients')).clients,
  add: (portfolioId: Id, body: OpeningReceivableBody) => http.sendJson('POST', `${books(portfolioId)}/opening-receivables`, body),
};

export interface GatewayPayoutBody {
  date: string;
  amount: string;
  fees: string;
  bank_account_id: number;
  reference: string;
  /** Clears that gateway's own clearing account; without it the shared one. */
  gateway_id?: number;
}

export const payoutApi = {
  record: (portfolioId: Id, body: GatewayPayoutBody) => http.sendJson('POST', `${books(portfolioId)}/gateway-payouts`, body),
};
