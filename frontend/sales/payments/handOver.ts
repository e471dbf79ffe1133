// Hands the browser over to a payment gateway: follow its address, or post its signed form.
import type { PaymentSession } from './paymentRules';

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
