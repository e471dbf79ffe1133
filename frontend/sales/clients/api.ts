// A portfolio's clients (CRM records) and their overview figures.
import { http, seg, withQuery } from '@/core/api';
import { isObject, pickArray, pickObject } from '@/core/lib/reply';
import type { Client, ClientOverview } from './clientRules';

type Id = string | number;

/** The twelve fields the client dialogs write. */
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
}

const clientsPath = (portfolioId: Id) => `/portfolios/${seg(portfolioId)}/clients`;
const clientPath = (portfolioId: Id, clientId: Id) => `${clientsPath(portfolioId)}/${seg(clientId)}`;

export const clientsApi = {
  list: (portfolioId: Id) => http.request(clientsPath(portfolioId)),
  get: (portfolioId: Id, clientId: Id) => http.request(clientPath(portfolioId, clientId)),
  create: (portfolioId: Id, body: ClientBody) => http.sendJson('POST', clientsPath(portfolioId), body),
  /** `version` is the one the edited copy was loaded at (409 when the client changed since). */
  update: (portfolioId: Id, clientId: Id, body: Partial<ClientBody> & { version?: number }) =>
    http.sendJson('PATCH', clientPath(portfolioId, clientId), body),
  remove: (portfolioId: Id, clientId: Id) => http.request(clientPath(portfolioId, clientId), { method: 'DELETE' }),
  overview: (portfolioId: Id) => http.request(withQuery(`${clientsPath(portfolioId)}/overview`, { portfolio_id: portfolioId })),
};

export function readClients(reply: unknown): Client[] {
  return pickArray<Client>(reply, 'data.clients', 'message.clients', 'clients');
}

export function readClient(reply: unknown): Client | undefined {
  return pickObject<Client>(reply, 'data.client', 'message.client');
}

export function readClientOverview(reply: unknown): ClientOverview | null {
  if (!isObject(reply)) return null;
  const holder = isObject(reply.data) ? reply.data : isObject(reply.message) ? reply.message : reply;
  const overview = isObject(holder.overview) ? holder.overview : holder;
  return overview as ClientOverview;
}
