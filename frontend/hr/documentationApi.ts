// HR documents issued to one employee: policies (and other documents), warnings and terminations,
// and the public acknowledgement page.
import { ApiError, http, requireSuccess, seg, withQuery } from '@/core/api';
import { replyData, type PolicyBatch } from '@/core/api/contract';
import { isObject, pickArray } from '@/core/lib/reply';
import { PUBLIC_REQUEST } from './api';

type Id = string | number;

/** Who a document is issued to, as every record of this module carries it. */
interface IssuedTo {
  id: number | string;
  employee_id?: number | string | null;
  employee_number?: string | null;
  first_name?: string | null;
  last_name?: string | null;
  employee_email?: string | null;
  status?: string | null;
  sent_at?: string | null;
  acknowledged_at?: string | null;
  created_at?: string;
  updated_at?: string;
}

export interface PolicyDocument extends IssuedTo {
  template_id?: number | string | null;
  policy_type?: string | null;
  title?: string;
  body_html?: string;
}

export interface Warning extends IssuedTo {
  warning_type?: string | null;
  title?: string;
  description?: string | null;
}

export interface Termination extends IssuedTo {
  title?: string;
  reason?: string | null;
  effective_date?: string | null;
  letter_body_html?: string | null;
}

export type DocumentKind = 'policy' | 'warning' | 'termination';

/** The collection under the portfolio, and the key its list and record replies use. */
const COLLECTION: Record<DocumentKind, { path: string; list: string }> = {
  policy: { path: 'policies', list: 'policies' },
  warning: { path: 'warnings', list: 'warnings' },
  termination: { path: 'terminations', list: 'terminations' },
};

/** List, write, send and PDF operations of one kind; all of them fail loudly. */
function documentApi(kind: DocumentKind) {
  const { path } = COLLECTION[kind];
  const collection = (portfolioId: Id) => `/portfolios/${seg(portfolioId)}/${path}`;
  const record = (portfolioId: Id, id: Id) => `${collection(portfolioId)}/${seg(id)}`;
  return {
    list: (portfolioId: Id) => http.request(collection(portfolioId)),
    create: (portfolioId: Id, body: Record<string, unknown>) => http.sendJson('POST', collection(portfolioId), body),
    update: (portfolioId: Id, id: Id, body: Record<string, unknown>) => http.sendJson('PATCH', record(portfolioId, id), body),
    remove: (portfolioId: Id, id: Id) => http.request(record(portfolioId, id), { method: 'DELETE' }),
    send: async (portfolioId: Id, id: Id) =>
      requireSuccess(await http.sendJson('POST', `${record(portfolioId, id)}/send`, {}), 'Send failed'),
    pdf: async (portfolioId: Id, id: Id, inline = false): Promise<Blob> => {
      try {
        return await http.download(
          withQuery(`/${path}/${seg(id)}/pdf`, { portfolio_id: portfolioId, inline: inline ? 1 : null }),
          {
            headers: { Accept: 'application/pdf' },
          },
        );
      } catch (error) {
        // A refusal keeps the service's own text; an empty failure says what was asked for.
        if (error instanceof ApiError && !error.body) {
          throw new Error(`Failed to download ${kind} PDF (status ${error.status})`);
        }
        throw error;
      }
    },
    emailPdf: async (portfolioId: Id, id: Id) =>
      requireSuccess(
        await http.sendJson('POST', withQuery(`/${path}/${seg(id)}/email-pdf`, { portfolio_id: portfolioId }), {}),
        'Email failed',
      ),
  };
}

export const policiesApi = documentApi('policy');
export const warningsApi = documentApi('warning');
export const terminationsApi = documentApi('termination');
export const documentApis: Record<DocumentKind, ReturnType<typeof documentApi>> = {
  policy: policiesApi,
  warning: warningsApi,
  termination: terminationsApi,
};

/** A list reply: `message` when it is an object, else `data`; its named list, else `items`, else itself. */
export function readDocuments<T>(reply: unknown, kind: DocumentKind): T[] {
  if (!isObject(reply)) return [];
  const holder = isObject(reply.message) ? reply.message : reply.data;
  if (Array.isArray(holder)) return holder as T[];
  return pickArray<T>(holder, COLLECTION[kind].list, 'items');
}

/** What the employee sees on the public page. */
export interface AcknowledgementDocument {
  kind?: DocumentKind;
  title?: string;
  body_html?: string;
  employee_name?: string;
  business_name?: string;
  acknowledged_at?: string | null;
}

export function readAcknowledgement(reply: unknown): AcknowledgementDocument | null {
  if (!isObject(reply)) return null;
  const holder = isObject(reply.data) ? reply.data : reply;
  return isObject(holder.document) ? (holder.document as AcknowledgementDocument) : null;
}

export const acknowledgementApi = {
  read: (token: string) => http.request(withQuery('/acknowledgements', { token }), PUBLIC_REQUEST),
  acknowledge: async (token: string, name: string) =>
    requireSuccess(
      await http.request('/acknowledgements', { ...PUBLIC_REQUEST, method: 'POST', body: JSON.stringify({ token, name }) }),
      'Acknowledgement failed',
    ),
};

export type { PolicyBatch } from '@/core/api/contract';

export interface PolicyBatchReport {
  batch: PolicyBatch;
  documents: PolicyDocument[];
  /** Documents whose link could not be mailed, with why. */
  not_sent?: { document_id: number; problem: string }[];
}

const batchesPath = (portfolioId: Id) => `/portfolios/${seg(portfolioId)}/policies/batches`;
const reportOf = (reply: unknown): PolicyBatchReport => {
  const data = isObject(reply) && isObject(reply.data) ? reply.data : {};
  return {
    batch: (isObject(data.batch) ? data.batch : {}) as unknown as PolicyBatch,
    documents: pickArray<PolicyDocument>(data, 'documents'),
    not_sent: pickArray<{ document_id: number; problem: string }>(data, 'not_sent'),
  };
};

export const policyBatchesApi = {
  list: async (portfolioId: Id): Promise<PolicyBatch[]> =>
    (await replyData('listPolicyBatches', http.request(batchesPath(portfolioId)), 'Failed to load issued policies')).batches,
  issue: async (
    portfolioId: Id,
    body: {
      title: string;
      body_html: string;
      policy_type: string;
      template_id?: number;
      all: boolean;
      employee_ids: number[];
      send: boolean;
    },
  ): Promise<PolicyBatchReport> =>
    reportOf(requireSuccess(await http.sendJson('POST', batchesPath(portfolioId), body), 'Issue failed')),
  report: async (portfolioId: Id, id: Id): Promise<PolicyBatchReport> =>
    reportOf(await http.request(`${batchesPath(portfolioId)}/${seg(id)}`)),
};
