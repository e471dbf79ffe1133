import { describe, expect, it } from 'vitest';
import { createGatewayBody, emptyDraft, updateGatewayBody } from './gatewayForms';
import {
  amountEntry,
  amountToSend,
  normaliseAmount,
  prefillAmount,
  preselectGateway,
  readPaymentSession,
  type Gateway,
} from './paymentRules';

describe('amount text', () => {
  it.each([
    ['1,234.50', '1234.50', '1234.50'],
    ['1 234,5', '12345', null],
    ['12.3.4', null, null],
    ['250', '250', null],
    ['0.00', '0.00', null],
    ['-5.00', '-5.00', null],
    ['', '', null],
    [' 99.99 ', '99.99', '99.99'],
  ])('%j normalises to %j and sends %j', (typed, normal, sent) => {
    expect(normaliseAmount(typed)).toBe(normal);
    expect(amountToSend(typed)).toBe(sent);
  });

  it('prefills stored amounts with two decimals and cuts typed ones to two', () => {
    expect(prefillAmount(1000)).toBe('1000.00');
    expect(prefillAmount('1100.5')).toBe('1100.50');
    expect(prefillAmount('n/a')).toBe('');
    expect(amountEntry('12.345')).toBe('12.34');
    expect(amountEntry('12.3.4')).toBe('12.3.4');
  });
});

describe('gateway preselection', () => {
  const gw = (id: number, is_active: boolean, is_default = false): Gateway => ({ id, is_active, is_default });
  it.each([
    ['the active default', [gw(1, true), gw(2, true, true)], 2],
    ['an inactive default is passed over for the first active', [gw(1, false, true), gw(2, true), gw(3, true)], 2],
    ['nothing when none is active', [gw(1, false, true), gw(2, false)], undefined],
    ['nothing without gateways', [], undefined],
  ])('%s', (_name, gateways, expected) => {
    expect(preselectGateway(gateways)?.id).toBe(expected);
  });
});

describe('payment session', () => {
  it('reads a redirect or a signed form, values as text', () => {
    expect(readPaymentSession({ data: { redirect_url: 'https://pay.test/x' } })).toEqual({
      kind: 'redirect',
      url: 'https://pay.test/x',
    });
    expect(readPaymentSession({ success: true, data: { action: '/checkout', fields: { amount: 10.5, note: null } } })).toEqual({
      kind: 'form',
      action: '/checkout',
      method: 'POST',
      fields: { amount: '10.5', note: '' },
    });
  });

  it.each([[{ data: {} }], [{ data: { action: '/x' } }], [null], [{ data: { fields: {} } }]])('refuses %j', (reply) => {
    expect(() => readPaymentSession(reply)).toThrow('Invalid payment session response');
  });
});

describe('gateway bodies', () => {
  it('creates with the portfolio name and the kind, trimmed credentials, no empty passphrase', () => {
    const draft = { ...emptyDraft(), merchant_id: ' 10000100 ', merchant_key: 'k', is_active: true };
    expect(createGatewayBody('Acme', 'payfast', draft)).toEqual({
      gateway_type: 'payfast',
      gateway_name: 'Acme Payfast',
      is_active: true,
      test_mode: true,
      is_default: false,
      merchant_id: '10000100',
      merchant_key: 'k',
    });
    expect(createGatewayBody('  ', 'yoco', draft).gateway_name).toBe('Gateway Yoco');
  });

  it('an edit with empty key and passphrase sends neither', () => {
    const body = updateGatewayBody('payfast', 'Shop', { ...emptyDraft(), merchant_id: 'm1' });
    expect(body).not.toHaveProperty('merchant_key');
    expect(body).not.toHaveProperty('passphrase');
    expect(body.merchant_id).toBe('m1');
  });
});
