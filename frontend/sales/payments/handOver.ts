// Hands the browser over to a payment gateway: follow its address, or post its signed form.
import type { PaymentSession } from './paymentRules';

const RETURN_KEY = 'vessra.payment.return';

/**
 * The page the payer came from, kept for the tab while the gateway has it: "Try Again" after a
 * cancelled payment goes back there (the browser's history would land on the gateway's page).
 */
export function rememberPaymentPage(path: string): void {
  try {
    sessionStorage.setItem(RETURN_KEY, path);
  } catch {
    // Storage refused (private mode): "Try Again" falls back to the home page.
  }
}

/** The payment page to try again from: only a public invoice page of this site. */
export function paymentPageToRetry(): string | null {
  try {
    const path = sessionStorage.getItem(RETURN_KEY);
    return path && /^\/public\/invoice\/[^/]+\/pay$/.test(path) ? path : null;
  } catch {
    return null;
  }
}

export function handOver(session: PaymentSession): void {
  if (session.kind === 'redirect') {
    window.location.assign(session.url);
    return;
  }
  const form = document.createElement('form');
  form.method = session.method;
  form.action = session.action;
  form.style.display = 'none';
  for (const [name, value] of Object.entries(session.fields)) {
    const input = document.createElement('input');
    input.type = 'hidden';
    input.name = name;
    input.value = value;
    form.appendChild(input);
  }
  document.body.appendChild(form);
  form.submit();
}
