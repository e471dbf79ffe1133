// A portfolio's clients (CRM records) and their overview figures.
import { http, seg, withQuery } from '@/core/api';
import { replyData, type Client, type ReplyData } from '@/core/api/contract';
import type { ClientOverview } from './clientRules';

type Id = string | number;

/** The fields the client dialogs write. */
export interface ClientBody {
  first_name: string;
  last_name: string;
  email: string;
  phone: string;
  company: string;
  address: string;
  city: string;
  state: string;
  zip_code: string;
  country: string;
  payment_terms: number;
  notes: string;
  /** The client's VAT number: ten digits, the first a 4; empty when it has none. */
  tax_number: string;
  /** Registered for VAT: its tax invoices over R5 000 must carry its VAT number. */
  vat_vendor: boolean;
  /** Inactive clients are archived: kept with their history, left out of the active list. */
  is_active: boolean;
}

/** What removing did: a client with documents or credit is archived instead, and `reason` says why. */
export type ClientRemoval = ReplyData<'deleteClient'>;

const clientsPath = (portfolioId: Id) => `/portfolios/${seg(portfolioId)}/clients`;
const clientPath = (portfolioId: Id, clientId: Id) => `${clientsPath(portfolioId)}/${seg(clientId)}`;

export const clientsApi = {
  list: async (portfolioId: Id): Promise<Client[]> =>
    (await replyData('listClients', http.request(clientsPath(portfolioId)), 'Failed to load clients')).clients,
  get: async (portfolioId: Id, clientId: Id): Promise<Client> =>
    (await replyData('getClient', http.request(clientPath(portfolioId, clientId)), 'Failed to load client')).client,
  create: async (portfolioId: Id, body: ClientBody): Promise<Client> =>
    (
      await replyData(
        'createClient',
        http.sendJson('POST', clientsPath(portfolioId), body),
        'Failed to create client. Please try again.',
      )
    ).client,
  /** `version` is the one the edited copy was loaded at (409 when the client changed since). */
  update: async (portfolioId: Id, clientId: Id, body: Partial<ClientBody> & { version?: number }): Promise<Client> =>
    (
      await replyData(
        'updateClient',
        http.sendJson('PATCH', clientPath(portfolioId, clientId), body),
        'Failed to update client. Please try again.',
      )
    ).client,
  remove: (portfolioId: Id, clientId: Id): Promise<ClientRemoval> =>
    replyData('deleteClient', http.request(clientPath(portfolioId, clientId), { method: 'DELETE' }), 'Failed to remove client'),
  overview: async (portfolioId: Id): Promise<ClientOverview> =>
    (
      await replyData(
        'clientsOverview',
        http.request(withQuery(`${clientsPath(portfolioId)}/overview`, { portfolio_id: portfolioId })),
        'Failed to load the client overview',
      )
    ).overview,
};
