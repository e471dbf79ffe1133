// HR documents issued to one employee: policies (and other documents), warnings and terminations,
// and the public acknowledgement page.
import { ApiError, http, requireSuccess, seg, withQuery } from '@/core/api';
import { replyData, replyOutcome, type PolicyBatch, type ReplyData } from '@/core/api/contract';
import type { components } from '@/core/api/generated/contract';
import { isObject } from '@/core/lib/reply';
import { PUBLIC_REQUEST } from './api';

type Id = string | number;
type Schemas = components['schemas'];

/** The records exactly as the service sends them. */
export type PolicyDocument = Schemas['PolicyDocument'];
export type Warning = Schemas['Warning'];
export type Termination = Schemas['Termination'];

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
    // The lists are read again after each write: the replies' confirmations are all the views need.
    create: (portfolioId: Id, body: Record<string, unknown>) =>
      replyOutcome(http.sendJson('POST', collection(portfolioId), body), 'Save failed', 'Saved'),
    update: (portfolioId: Id, id: Id, body: Record<string, unknown>) =>
      replyOutcome(http.sendJson('PATCH', record(portfolioId, id), body), 'Save failed', 'Saved'),
    remove: (portfolioId: Id, id: Id) =>
      replyOutcome(http.request(record(portfolioId, id), { method: 'DELETE' }), 'Delete failed', 'Deleted'),
    send: (portfolioId: Id, id: Id) =>
      replyOutcome(http.sendJson('POST', `${record(portfolioId, id)}/send`, {}), 'Send failed', 'Acknowledgement link sent'),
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
    emailPdf: (portfolioId: Id, id: Id) =>
      replyOutcome(
        http.sendJson('POST', withQuery(`/${path}/${seg(id)}/email-pdf`, { portfolio_id: portfolioId }), {}),
        'Email failed',
        'PDF sent',
      ),
  };
}

/** Each kind's list, typed; a refusal throws with the service's message. */
export const documentLists = {
  policy: async (portfolioId: Id): Promise<PolicyDocument[]> =>
    (await replyData('listPolicies', http.request(`/portfolios/${seg(portfolioId)}/policies`), 'Failed to load policies'))
      .policies,
  warning: async (portfolioId: Id): Promise<Warning[]> =>
    (await replyData('listWarnings', http.request(`/portfolios/${seg(portfolioId)}/warnings`), 'Failed to load warnings'))
      .warnings,
  termination: async (portfolioId: Id): Promise<Termination[]> =>
    (
      await replyData(
        'listTerminations',
        http.request(`/portfolios/${seg(portfolioId)}/terminations`),
        'Failed to load terminations',
      )
    ).terminations,
};

export const policiesApi = documentApi('policy');
export const warningsApi = documentApi('warning');
export const terminationsApi = documentApi('termination');
export const documentApis: Record<DocumentKind, ReturnType<typeof documentApi>> = {
  policy: policiesApi,
  warning: warningsApi,
  termination: terminationsApi,
};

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

/** A batch with its documents; the reply to issuing also says whose link could not be mailed. */
export type PolicyBatchReport = ReplyData<'getPolicyBatch'> & Partial<Pick<ReplyData<'issuePolicyBatch'>, 'not_sent'>>;

const batchesPath = (portfolioId: Id) => `/portfolios/${seg(portfolioId)}/policies/batches`;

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
    replyData('issuePolicyBatch', http.sendJson('POST', batchesPath(portfolioId), body), 'Issue failed'),
  report: async (portfolioId: Id, id: Id): Promise<PolicyBatchReport> =>
    replyData('getPolicyBatch', http.request(`${batchesPath(portfolioId)}/${seg(id)}`), 'Failed to load the issued policy'),
};
