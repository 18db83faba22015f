// Shows the clipboard's text at start, and copies the field's text with the button. The
// example's story waits for the log line of the text read.
document.addEventListener('deviceready', function () {
  var read = document.getElementById('read');
  var field = document.getElementById('text');
  function copy() {
    return veyra.clipboard.writeText(field.value).then(function () { console.log('clipboard written: ' + field.value); });
  }
  document.getElementById('write').addEventListener('click', copy);
  veyra.clipboard.readText().then(function (text) {
    read.textContent = text === null ? '(no text)' : text;
    console.log('clipboard read: ' + text);
  }, function (error) { console.log('clipboard failed: ' + error); });
});
