// One client's page: the details aggregate, mails sent, credit and gateway payments.
import { http, seg, withQuery } from '@/core/api';
import { replyData, type ReplyData } from '@/core/api/contract';
import { toAmount } from '@/core/lib/money';

type Id = string | number;

export interface ClientCredits {
  balance: number;
  history: ReplyData<'clientCredits'>['history'];
}

/** A page of the client's account entries, with the balance owed after the last entry of all. */
export type ClientAccount = ReplyData<'clientAccount'>;

const clientPath = (portfolioId: Id, clientId: Id) => `/portfolios/${seg(portfolioId)}/clients/${seg(clientId)}`;

export const clientDetailsApi = {
  details: (portfolioId: Id, clientId: Id) => http.request(`${clientPath(portfolioId, clientId)}/details`),
  emailNotifications: (
    portfolioId: Id,
    clientId: Id,
    query: { page?: number; limit?: number; status?: string; category?: string } = {},
  ) =>
    http.request(
      withQuery(`${clientPath(portfolioId, clientId)}/email-notifications`, {
        portfolio_id: portfolioId,
        page: query.page ?? 1,
        limit: query.limit ?? 50,
        status: query.status,
        category: query.category,
      }),
    ),
  /** The unused credit in rand and its history, newest first. */
  credits: async (portfolioId: Id, clientId: Id): Promise<ClientCredits> => {
    const path = `${clientPath(portfolioId, clientId)}/credits`;
    const data = await replyData('clientCredits', http.request(path), 'Failed to load credits');
    return { balance: toAmount(data.balance), history: data.history };
  },
  addCredits: (portfolioId: Id, clientId: Id, body: { amount: number; notes?: string }) =>
    http.sendJson('POST', `${clientPath(portfolioId, clientId)}/credits/add`, body),
  removeCredits: (portfolioId: Id, clientId: Id, body: { amount: number; notes?: string }) =>
    http.sendJson('POST', `${clientPath(portfolioId, clientId)}/credits/remove`, body),
  /** One page of the client's account: every invoice, payment, reversal and credit with the balance after it. */
  account: async (portfolioId: Id, clientId: Id, page = 1, perPage = 50): Promise<ClientAccount> =>
    replyData(
      'clientAccount',
      http.request(withQuery(`${clientPath(portfolioId, clientId)}/account`, { page, per_page: perPage })),
      'Failed to load the account',
    ),
  paymentTransactions: (portfolioId: Id, clientId: Id, query: { page?: number; limit?: number } = {}) =>
    http.request(
      withQuery(`${clientPath(portfolioId, clientId)}/payment-transactions`, {
        page: query.page ?? 1,
        limit: query.limit ?? 100,
      }),
    ),
};
