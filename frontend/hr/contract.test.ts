// @vitest-environment jsdom
// The service's recorded replies (service/contract/samples/) through the HR API modules: each call
// hands back the records the reply carries, and the lists and the signing page read them as sent.
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { OperationId } from '@/core/api/contract';
import { sampleData } from '@/core/testing/contractSamples';
import { serveSample } from '@/core/testing/serveSamples';
import {
  contractsApi,
  draftingApi,
  peopleApi,
  publicAddressApi,
  publicContractApi,
  signaturesApi,
  templatesApi,
  withIssuedLink,
} from './api';
import { contractKind, contractPersonLabel } from './contracts/contractRules';
import { documentLists, policyBatchesApi } from './documentationApi';
import { issuedToLabel, shownStatus } from './documentation/documentRules';

afterEach(() => vi.unstubAllGlobals());

describe('HR readers over the service replies', () => {
  it.each<[OperationId, string, () => Promise<unknown>, () => unknown]>([
    [
      'listPolicyTemplates',
      'GET /portfolios/7/policies/templates',
      () => templatesApi.list(7, 'policy'),
      () => sampleData('listPolicyTemplates').templates,
    ],
    [
      'listContractTemplates',
      'GET /portfolios/7/contracts/templates',
      () => templatesApi.list(7, 'contract'),
      () => sampleData('listContractTemplates').templates,
    ],
    [
      'updateContractTemplate',
      'PATCH /portfolios/7/contracts/templates/3',
      () => templatesApi.update(7, 'contract', 3, { title: 'x', version: 1 }),
      () => sampleData('updateContractTemplate').template,
    ],
    [
      'listEmployerSignatures',
      'GET /portfolios/7/contracts/employer-signatures',
      () => signaturesApi.list(7),
      () => sampleData('listEmployerSignatures').signatures,
    ],
    ['listContracts', 'GET /portfolios/7/contracts', () => contractsApi.list(7), () => sampleData('listContracts').contracts],
    [
      'createContract',
      'POST /portfolios/7/contracts',
      () => contractsApi.create(7, { employee_id: 1, title: 'x' }),
      () => sampleData('createContract').contract,
    ],
    [
      'updateContract',
      'PATCH /portfolios/7/contracts/4',
      () => contractsApi.update(7, 4, { title: 'x', version: 1 }),
      () => sampleData('updateContract').contract,
    ],
    [
      'sendContract',
      'POST /portfolios/7/contracts/4/send',
      () => contractsApi.send(7, 4, 2, true),
      () => sampleData('sendContract'),
    ],
    ['publicContract', 'GET /contracts/sign?token=tok', () => publicContractApi.read('tok'), () => sampleData('publicContract')],
    ['listPolicies', 'GET /portfolios/7/policies', () => documentLists.policy(7), () => sampleData('listPolicies').policies],
    ['listWarnings', 'GET /portfolios/7/warnings', () => documentLists.warning(7), () => sampleData('listWarnings').warnings],
    [
      'listTerminations',
      'GET /portfolios/7/terminations',
      () => documentLists.termination(7),
      () => sampleData('listTerminations').terminations,
    ],
    [
      'issuePolicyBatch',
      'POST /portfolios/7/policies/batches',
      () =>
        policyBatchesApi.issue(7, {
          title: 'Leave Policy',
          body_html: '<p>Leave</p>',
          policy_type: 'HR',
          all: true,
          employee_ids: [],
          send: false,
        }),
      () => sampleData('issuePolicyBatch'),
    ],
    [
      'getPolicyBatch',
      'GET /portfolios/7/policies/batches/3',
      () => policyBatchesApi.report(7, 3),
      () => sampleData('getPolicyBatch'),
    ],
    [
      'generateDocument',
      'POST /ai/generate-document',
      () => draftingApi.generate({ document_type: 'employment_contract', additional_details: {} }),
      () => ({
        content: sampleData('generateDocument').content,
        tokens: String(sampleData('generateDocument').usage.total_tokens),
      }),
    ],
    ['getPublicAddress', 'GET /service/public-address', () => publicAddressApi.read(), () => sampleData('getPublicAddress')],
    ['listEmployees', 'GET /portfolios/7/employees', () => peopleApi.employees(7), () => sampleData('listEmployees').employees],
  ])('%s', async (operation, line, call, expected) => {
    const sent = serveSample(operation);
    expect(await call()).toEqual(expected());
    expect(sent).toEqual([line]);
  });

  it('a sent contract carries its fresh link into the list, and stays the same record', () => {
    const listed = sampleData('createContract').contract;
    const sent = sampleData('sendContract');
    const shown = withIssuedLink(listed, sent);
    expect(shown.sign_url).toBe(sent.sign_url);
    expect(shown.has_signing_link).toBe(true);
    expect(shown.id).toBe(listed.id);
    expect(contractKind(shown)).toBe('employee');
    expect(contractPersonLabel(shown)).toBe(`${listed.first_name} ${listed.last_name}`);
  });

  it('the documentation lists name the employee and the state of each recorded document', () => {
    const [warning] = sampleData('listWarnings').warnings;
    expect(issuedToLabel(warning)).toBe(`${warning.first_name} ${warning.last_name}`);
    expect(shownStatus(warning)).toBe(warning.status);
    const [termination] = sampleData('listTerminations').terminations;
    expect(termination.effective_date).toBe('2025-06-30');
  });

  it('an issued batch lists the documents it made, each carrying the batch', () => {
    const issued = sampleData('issuePolicyBatch');
    expect(issued.documents.length).toBe(issued.batch.total);
    for (const document of issued.documents) expect(document.batch_id).toBe(issued.batch.id);
  });

  it('the signing page reads the recorded contract as not yet signed', () => {
    const page = sampleData('publicContract');
    expect(page.signature.signed).toBe(false);
    expect(page.employee_name).not.toBe('');
  });
});
